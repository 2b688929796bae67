// The XMODEM sender and the transmit command, against a scripted receiver
// that decodes and checks every block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/consoles/text_screen.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"
#include "xmodem/transfer_commands.h"

namespace {

using namespace xmodem_test;

rig::RigOptions options(uint16_t mode, uint16_t use_crc) {
  return {.command_tail = {},
          .patches = {{patch_offset::baud_rate, 9600},
                      {patch_offset::transfer_mode, mode},
                      {patch_offset::use_crc, use_crc}}};
}

void transmit_keys(rig::Rig& rig, const std::string& answer) {
  rig.type(1.0, "\x1bt");
  rig.type(1.5, answer + "\r");
}

std::string padded(const std::string& data) {
  std::string out = data;
  out.resize((data.size() + 127) / 128 * 128, SUB);
  return out;
}

TEST(XmodemSend, BlocksPaddingAndTheReceiversCheck) {
  struct Case {
    size_t size;
    bool receiver_crc;  // the receiver's start character decides
    uint16_t use_crc;   // the setting before the transfer
  };
  const Case cases[] = {{0, true, 0}, {1, false, 1}, {127, true, 1}, {128, true, 0},
                        {129, false, 0}, {256 * 128 + 1, true, 1}};
  for (const Case& c : cases) {
    rig::Rig rig(options(3, c.use_crc));
    std::string data;
    for (size_t i = 0; i < c.size; ++i) data += char(i * 31 + i / 256);
    write_file(rig.drive_dir() + "/DATA.BIN", data);
    ScriptedReceiver receiver(rig, c.receiver_crc, false, 1.0);
    uint16_t use_crc_after = 99;
    rig.run([&] {
      xmodem_transmit_command("data.bin");
      use_crc_after = settings.use_crc;
    });
    EXPECT_EQ(rig.row(1).substr(3, 23), "file transfer complete ") << c.size;
    EXPECT_EQ(use_crc_after, c.receiver_crc ? 1 : 0) << "the receiver's choice stays";
    ASSERT_EQ(receiver.files.size(), 1u) << c.size;
    EXPECT_EQ(receiver.files[0].data, padded(data)) << c.size;
    EXPECT_TRUE(receiver.bad_blocks.empty()) << c.size;
    EXPECT_EQ(receiver.eots, 1) << c.size;
    const std::vector<int>& numbers = receiver.files[0].numbers;
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], int((i + 1) % 256)) << c.size;
  }
}

// The acknowledgement of the last block comes twice, and the receiver
// refuses the first EOT: the second copy is no answer to the EOT, which
// goes again.
TEST(XmodemSend, AnAcknowledgementThatCameTwiceDoesNotAnswerTheEnd) {
  rig::Rig rig(options(3, 1));
  write_file(rig.drive_dir() + "/DATA.BIN", std::string(100, 'd'));
  size_t block_bytes = 0;
  int eots = 0;
  rig.say(1.0, "C");
  rig.peer().on_byte = [&](uint8_t byte) {
    if (block_bytes < 133) {
      if (block_bytes > 0 || byte == SOH) ++block_bytes;
      if (block_bytes == 133) rig.peer().say(std::string(2, ACK));
    } else if (byte == EOT) {
      rig.peer().say(std::string(1, ++eots == 1 ? NAK : ACK));
    }
  };
  rig.run([&] { xmodem_transmit_command("data.bin"); });
  EXPECT_EQ(eots, 2) << "the refused EOT is sent again";
  EXPECT_EQ(rig.row(1).substr(3, 22), "file transfer complete");
}

// A receiver asks with its start character again for a first block it
// could not take: that block goes again at once. Later, "C" is noise like
// any other byte, and only the hundred reads' end (and "Keep trying?")
// send the block again.
TEST(XmodemSend, TheStartCharacterAgainAsksOnlyForTheFirstBlock) {
  struct Case {
    std::string answers;
    double done_within_s;  // from the start character
    size_t questions;
  };
  const Case cases[] = {{"C", 5, 0}, {std::string(1, ACK) + "C", 120, 1}};
  for (const Case& c : cases) {
    rig::Rig rig(options(3, 1));
    const std::string data(300, 'd');
    write_file(rig.drive_dir() + "/DATA.BIN", data);
    ScriptedReceiver receiver(rig, true, false, 1.0);
    receiver.answers = c.answers;
    Watcher watcher(rig, "y");
    double done_at = 0;
    rig.run([&] {
      xmodem_transmit_command("data.bin");
      done_at = rig.now();
    });
    EXPECT_TRUE(watcher.saw("file transfer complete")) << c.answers.size();
    EXPECT_EQ(watcher.asked_at.size(), c.questions) << c.answers.size();
    EXPECT_LT(done_at - 1.0, c.done_within_s) << c.answers.size();
    ASSERT_EQ(receiver.files.size(), 1u);
    EXPECT_EQ(receiver.files[0].data, padded(data));
    EXPECT_EQ(receiver.files[0].numbers, (std::vector<int>{1, 2, 3}));
  }
}

// A receiver that rejects every block: the first block is sent 20 times,
// later ones 10, before "Keep trying?"; yes grants as many again.
TEST(XmodemSend, RejectedBlocksAskBeforeGivingUp) {
  struct Case {
    std::string answers;  // ACK up to the rejections, then NAK for ever
    size_t accepted;
    std::string keep_trying;
    size_t sends_of_the_block;
  };
  const Case cases[] = {{"", 0, "n", 20}, {"", 0, "yn", 40}, {std::string(2, ACK), 2, "n", 10}};
  for (const Case& c : cases) {
    rig::Rig rig(options(3, 1));
    write_file(rig.drive_dir() + "/DATA.BIN", std::string(1000, 'd'));
    ScriptedReceiver receiver(rig, true, false, 1.0);
    receiver.answers = c.answers + std::string(100, NAK);
    Watcher watcher(rig, c.keep_trying);
    uint64_t bells = 0;
    rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
    rig.run([&] { xmodem_transmit_command("data.bin"); });
    EXPECT_EQ(receiver.files[0].numbers.size(), c.accepted);
    EXPECT_EQ(receiver.bad_blocks.size(), 0u);
    EXPECT_EQ(watcher.asked_at.size(), c.keep_trying.size());
    EXPECT_TRUE(watcher.saw("File transfer aborted"));
    EXPECT_EQ(receiver.eots, 0) << "no end of file after a failed block";
    EXPECT_EQ(rig.machine().screen().bells() - bells, 3 * c.keep_trying.size() + 3);
  }
}

// MODEM7: the names travel with the files, in directory order of each
// name of the answer, and the batch ends with EOT where a name would be.
TEST(Modem7Send, WildcardAnswerSendsEveryMatchInOrder) {
  rig::Rig rig(options(2, 1));
  write_file(rig.drive_dir() + "/MAIN.C", "int main;");
  write_file(rig.drive_dir() + "/UTIL.C", std::string(300, 'u'));
  write_file(rig.drive_dir() + "/DEFS.H", "#define X");
  write_file(rig.drive_dir() + "/NOTES.TXT", "not sent");
  ScriptedReceiver receiver(rig, true, true, 1.0);
  Watcher watcher(rig);
  uint64_t bells = 0;
  rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
  transmit_keys(rig, "*.c *.h");
  run_until_shown(rig, "All files transmitted", 120);
  ASSERT_EQ(receiver.files.size(), 3u);
  EXPECT_EQ(receiver.files[0].name, "MAIN    C  ");
  EXPECT_EQ(receiver.files[1].name, "UTIL    C  ");
  EXPECT_EQ(receiver.files[2].name, "DEFS    H  ");
  EXPECT_EQ(receiver.files[1].data, padded(std::string(300, 'u')));
  EXPECT_TRUE(receiver.files[0].header.empty()) << "no header block in MODEM7 mode";
  EXPECT_TRUE(receiver.batch_ended);
  EXPECT_EQ(rig.row(3).substr(3, 10), "Block: 3  ");
  EXPECT_EQ(rig.machine().screen().bells() - bells, 4u) << "one per file and one for the batch";
}

TEST(TovrinSend, HeaderBlockCarriesSizeDateAndName) {
  rig::Rig rig(options(1, 1));
  write_file(rig.drive_dir() + "/REPORT.TXT", std::string(200, 'r'));
  ScriptedReceiver receiver(rig, false, true, 1.0);
  transmit_keys(rig, "report.txt");
  run_until_shown(rig, "All files transmitted", 60);
  ASSERT_EQ(receiver.files.size(), 1u);
  const std::string& header = receiver.files[0].header;
  ASSERT_EQ(header.size(), 128u);
  EXPECT_EQ(header.substr(0, 4), std::string("\xC8\0\0\0", 4));
  EXPECT_NE(header.substr(6, 2), std::string(2, '\0')) << "a date";
  EXPECT_EQ(header.substr(8, 16), std::string("REPORT.TXT") + std::string(6, '\0'));
  EXPECT_EQ(header[24], 3);
  EXPECT_EQ(header[39], 0) << "the receiver asked for the checksum";
  EXPECT_EQ(receiver.files[0].data, padded(std::string(200, 'r')));
}

TEST(TransmitCommand, AnswersThatSendNothing) {
  struct Case {
    uint16_t mode;
    const char* answer;
    const char* answers;  // to questions
    const char* message;
    size_t files;
  };
  const Case cases[] = {
      {3, "*.c", "", "Must be only a single file", 0},
      {3, "a.c b.c", "", "Must be only a single file", 0},
      {2, "none.* *.c", "y", "All files transmitted", 1},
      {2, "none.* *.c", "n", "No matching disk files", 0},
      {2, "*.c none.*", "", "File transmission error", 1},
      {2, "nothing.*", "", "No matching disk files", 0},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(c.mode, 1));
    write_file(rig.drive_dir() + "/ONE.C", "one");
    ScriptedReceiver receiver(rig, true, c.mode != 3, 1.0);
    Watcher watcher(rig, c.answers);
    transmit_keys(rig, c.answer);
    rig.boot(60);
    EXPECT_TRUE(watcher.saw(c.message)) << c.answer << " " << c.answers;
    EXPECT_EQ(receiver.files_with_data(), c.files) << c.answer << " " << c.answers;
  }
}

}  // namespace
