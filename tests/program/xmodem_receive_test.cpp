// The XMODEM receiver through the R command, against scripted senders that
// go wrong in the ways a line and a sender can.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/settings.h"
#include "platform/consoles/text_screen.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using namespace xmodem_test;
namespace fs = std::filesystem;

// Exactly one XMODEM block of data, so it reaches the file with no padding behind it.
const std::string kOne(128, 'a');
// The 28 trailing 0x1A bytes must survive: the expected files hold kTwo whole, so a receiver that
// trimmed what looks like padding would fail here.
const std::string kTwo = std::string(100, 'b') + std::string(28, '\x1A');  // data that looks like padding
// Four bytes, so its block carries 124 bytes of SUB behind them, and without an announced size
// those land in the file too.
const std::string kShort = "tail";

// Flips one bit of the byte at this offset and leaves the caller's frame alone, since it works on
// a copy. Offsets count from the start of the frame: three header bytes, then 128 of data, so 40
// hits the data and 131 the checksum byte. The offset must lie inside the frame.
std::string corrupted(std::string frame, size_t at) {
  frame[at] = char(frame[at] ^ 0x20);
  return frame;
}

// Overwrites the third header byte, which should be the block number's complement. Block 1 needs
// 0xFE there, so 0xFF makes the header contradict itself while data and CRC stay right.
std::string with_complement(std::string frame, uint8_t complement) {
  frame[2] = char(complement);
  return frame;
}

// The tests below use mode 3 for plain XMODEM, 2 for MODEM7 and 1 for Tovrin. Tests that leave the
// drive size at 0 still store whole files, so 0 does not stand for a full drive.
rig::RigOptions options(uint16_t mode, uint16_t use_crc, uint64_t drive_size = 0) {
  return {.command_tail = {},
          .drive_size_bytes = drive_size,
          .patches = {{patch_offset::baud_rate, 9600},
                      {patch_offset::transfer_mode, mode},
                      {patch_offset::use_crc, use_crc}}};
}

// ESC R and the answer to the prompt.
void receive_keys(rig::Rig& rig, const std::string& answer) {
  // The times are part of the contract with the tests: recording starts at 0.9, just before these
  // keys, and the give-up test works out from 1.5 when the receiver begins to wait.
  rig.type(1.0, "\x1br");
  rig.type(1.5, answer + "\r");
}

// Either start character will do, so one script serves both CRC and checksum; which of them came
// is checked in the recorded replies.
const std::set<char> kStart = {'C', NAK};
// Lets a script go on after a good or a bad answer alike. A wrong answer then shows up as a
// difference in the replies, not as a sender stuck halfway.
const std::set<char> kReply = {'C', NAK, ACK};

struct Case {
  const char* what;
  uint16_t use_crc;
  std::vector<Exchange> script;  // the sender's frames, each after the program's byte
  std::string replies;           // what the program sent
  std::string file;
  const char* message;           // seen on the way (an acknowledged block's
                                 // message is overwritten at once)
};

// Until a first block is accepted, a bad or missing one is answered with the start character
// again; after that, with NAK. Hence "lost first block" expects a second C, but "lost later block"
// expects 0x15 after the first ACK. In checksum mode both are the same byte.
TEST(XmodemReceive, BlocksAsTheyComeAndGo) {
  const bool crc = true;
  // A repeated block, or a block 0 ahead of block 1, is acknowledged but adds nothing to the file:
  // "duplicate" has four ACKs, for three blocks and the EOT, yet only two blocks of data. The
  // noise case starts with two CAN bytes, which must not end the transfer.
  const Case cases[] = {
      {"clean", 1,
       {{kStart, block(1, kOne, crc)}, {{ACK}, block(2, kTwo, crc)}, {{ACK}, "\x04"}},
       "C\x06\x06\x06", kOne + kTwo, "Transfer complete"},
      {"checksum", 0,
       {{kStart, block(1, kOne, false)}, {{ACK}, block(2, kShort, false)}, {{ACK}, "\x04"}},
       "\x15\x06\x06\x06", kOne + kShort + std::string(124, SUB), "Transfer complete"},
      {"corrupted data", 1,
       {{kStart, corrupted(block(1, kOne, crc), 40)}, {kReply, block(1, kOne, crc)}, {kReply, "\x04"}},
       "CC\x06\x06", kOne, "CRC error"},
      {"corrupted checksum", 0,
       {{kStart, corrupted(block(1, kOne, false), 131)}, {kReply, block(1, kOne, false)}, {kReply, "\x04"}},
       "\x15\x15\x06\x06", kOne, "checksum error"},
      {"lost first block", 1,
       {{kStart, block(2, kTwo, crc)}, {kReply, block(1, kOne, crc)}, {kReply, block(2, kTwo, crc)},
        {kReply, "\x04"}},
       "CC\x06\x06\x06", kOne + kTwo, "awaiting data block"},
      {"lost later block", 1,
       {{kStart, block(1, kOne, crc)}, {kReply, block(3, kShort, crc)}, {kReply, block(2, kTwo, crc)},
        {kReply, "\x04"}},
       "C\x06\x15\x06\x06", kOne + kTwo, "awaiting data block"},
      {"duplicate", 1,
       {{kStart, block(1, kOne, crc)}, {kReply, block(1, kOne, crc)}, {kReply, block(2, kTwo, crc)},
        {kReply, "\x04"}},
       "C\x06\x06\x06\x06", kOne + kTwo, "Transfer complete"},
      {"block 0 first", 1,
       {{kStart, block(0, kTwo, crc)}, {kReply, block(1, kOne, crc)}, {kReply, "\x04"}},
       "C\x06\x06\x06", kOne, "Transfer complete"},
      {"wrong complement", 1,
       {{kStart, with_complement(block(1, kOne, crc), 0xFF)}, {kReply, block(1, kOne, crc)},
        {kReply, "\x04"}},
       "CC\x06\x06", kOne, "header error"},
      {"cut short", 1,
       {{kStart, block(1, kOne, crc).substr(0, 60)}, {kReply, block(1, kOne, crc)}, {kReply, "\x04"}},
       "CC\x06\x06", kOne, "CRC error"},
      {"noise before the block", 1,
       {{kStart, "\x18\x18xyz"}, {kReply, block(1, kOne, crc)}, {kReply, "\x04"}},
       "CC\x06\x06", kOne, "awaiting data block"},
  };
  for (const Case& c : cases) {
    // A new machine and drive for each case, so no file or setting carries over to the next.
    rig::Rig rig(options(3, c.use_crc));
    ScriptedSender sender(rig, c.script);
    Watcher watcher(rig);
    SentSince sent(rig, 0.9);
    receive_keys(rig, "got.dat");
    run_until_shown(rig, "Transfer complete", 60);
    EXPECT_TRUE(sender.finished()) << c.what;
    // The whole string is compared, so one ACK or NAK too many fails the case even when the file
    // came out right.
    EXPECT_EQ(sent.text(), c.replies) << c.what;
    EXPECT_EQ(read_file(rig.drive_dir() + "/GOT.DAT"), c.file) << c.what;
    EXPECT_TRUE(watcher.saw(c.message)) << c.what;
  }
}

// The number on the line is one byte while the receiver's own count goes on. Block 256 travels as
// 0 and must be taken as new data here, unlike a block 0 at the start; 257 and 258 travel as 1 and
// 2 and must not pass for duplicates.
TEST(XmodemReceive, BlockNumbersWrapAt256) {
  rig::Rig rig(options(3, 1));
  std::vector<Exchange> script;
  std::string file;
  for (int n = 1; n <= 258; ++n) {
    // Neighbouring blocks differ in content, so a block dropped, repeated or swapped with the next
    // changes the file.
    const std::string data(128, char(n * 7));
    file += data;
    // Later blocks wait for ACK alone: a single NAK would stall the script, and the test would
    // fail on finished().
    script.push_back({n == 1 ? kStart : std::set<char>{ACK}, block(uint8_t(n), data, true)});
  }
  script.push_back({{ACK}, "\x04"});
  ScriptedSender sender(rig, script);
  receive_keys(rig, "wrap.dat");
  run_until_shown(rig, "Transfer complete", 120);
  EXPECT_TRUE(sender.finished());
  EXPECT_EQ(read_file(rig.drive_dir() + "/WRAP.DAT"), file);
  // The window shows the full count, not the byte 2 that block 258 carries on the line.
  EXPECT_EQ(rig.row(3).substr(3, 11), "Block: 258 ");
}

// One run up to the user's final no. With a start character every three seconds and twenty to a
// round, "n" gives 20 starts and "yn" gives 40, while the first question comes after 20 * 3 = 60
// seconds in both.
struct GiveUpCase {
  const char* what;
  uint16_t use_crc;
  bool sender_knows_only_nak;
  // One letter for each question, in order; the length is therefore also the number of questions
  // expected.
  std::string answers;   // to "Keep trying?"
  size_t starts;         // start characters sent in all
  double first_question; // seconds after the command started waiting
};

// A sender that never answers "C" (it only knows NAK), or no sender at
// all: the receiver repeats its start character every three seconds and
// asks after twenty cycles; a yes grants twenty more.
TEST(XmodemReceive, GivesUpOnlyWhenTheUserSaysSo) {
  const GiveUpCase cases[] = {
      {"silent line, checksum", 0, false, "n", 20, 60},
      {"silent line, yes then no", 0, false, "yn", 40, 60},
      {"sender that only knows NAK", 1, true, "n", 20, 60},
  };
  for (const GiveUpCase& c : cases) {
    rig::Rig rig(options(3, c.use_crc));
    std::vector<Exchange> script;
    // Waits for a NAK, which a receiver set to CRC does not send here: it repeats C to the end, so
    // the block stays unsent.
    if (c.sender_knows_only_nak) script.push_back({{NAK}, block(1, kOne, false)});
    ScriptedSender sender(rig, script);
    Watcher watcher(rig, c.answers);
    SentSince line(rig, 0.9);
    receive_keys(rig, "none.dat");
    uint64_t bells = 0;
    // Taken before the first key, so that rings from the program's start do not count.
    rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
    // When the Return key arrives: the eight characters of "none.dat" go first, 0.12 s apart, so
    // Return comes at about 2.46 s.
    const double started = 1.5 + 8 * 0.12;
    // Runs five seconds past the last question, so that the rings for the failed file, and any
    // start character sent after the no, are still caught.
    rig.boot_until([&] { return watcher.answers.empty() && !watcher.asked_at.empty() &&
                                rig.now() > watcher.asked_at.back() + 5; },
                   400);
    EXPECT_EQ(line.text(), std::string(c.starts, c.use_crc ? 'C' : NAK)) << c.what;
    // Must stop the test on a mismatch, because the next check reads the first entry.
    ASSERT_EQ(watcher.asked_at.size(), c.answers.size()) << c.what;
    // The tolerance stays below one three-second cycle, so a cycle too many or too few is noticed.
    EXPECT_NEAR(watcher.asked_at[0] - started, c.first_question, 2.5) << c.what;
    EXPECT_TRUE(watcher.saw("Keep trying? [y,n]")) << c.what;
    // Three rings before each question, three more when the file fails.
    EXPECT_EQ(rig.machine().screen().bells() - bells, 3 * c.answers.size() + 3) << c.what;
    if (c.sender_knows_only_nak) {
      EXPECT_FALSE(sender.finished()) << "no NAK ever came";
    }
    EXPECT_TRUE(fs::exists(rig.drive_dir() + "/NONE.DAT")) << "the created file stays";
  }
}

TEST(XmodemReceive, FullDriveSaysDiskFull) {
  // The drive takes 256 bytes: the third block cannot be written whole.
  rig::Rig rig(options(3, 1, 256));
  // Two blocks of 128 fill the 256 bytes exactly. The final EOT would follow any reply to the
  // third block, but none is expected.
  ScriptedSender sender(rig, {{kStart, block(1, kOne, true)},
                              {{ACK}, block(2, kOne, true)},
                              {{ACK}, block(3, kOne, true)},
                              {kReply, "\x04"}});
  Watcher watcher(rig);
  SentSince sent(rig, 0.9);
  receive_keys(rig, "full.dat");
  uint64_t bells = 0;
  rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
  // A fixed time instead of waiting for a message: a late ACK or NAK after the failure would still
  // end up in the recorded bytes.
  rig.boot(20);
  EXPECT_TRUE(watcher.saw("Disk full"));
  EXPECT_EQ(sent.text(), "C\x06\x06") << "the block that did not fit is not acknowledged";
  EXPECT_EQ(rig.machine().screen().bells() - bells, 3u);
  // Blocks written before the failure stay on the drive.
  EXPECT_EQ(read_file(rig.drive_dir() + "/FULL.DAT"), kOne + kOne);
}

TEST(XmodemReceive, CtrlSFreezesTheWindowWhileTheTransferGoesOn) {
  rig::Rig rig(options(3, 1));
  std::vector<Exchange> script;
  std::string file;
  // Sixty blocks at some seven a second take over eight seconds, so the transfer is still running
  // when the thawed window is read at 6.8 s.
  for (int n = 1; n <= 60; ++n) {
    const std::string data(128, char('A' + n % 26));
    file += data;
    script.push_back({n == 1 ? kStart : std::set<char>{ACK}, block(uint8_t(n), data, true)});
  }
  script.push_back({{ACK}, "\x04"});
  ScriptedSender sender(rig, script);
  receive_keys(rig, "frozen.dat");
  // The transfer starts at about 2.5 s and moves some 7 blocks a second.
  rig.key(3.5, 0x13, 0x1F);
  std::string frozen_row1, frozen_row3_early, frozen_row3_late, thawed_row3;
  size_t sent_early = 0, sent_late = 0;
  // Half a second after Ctrl-S, to give the program time to blank the numbers.
  rig.at(4.0, [&] {
    frozen_row1 = rig.row(1).substr(3, 69);
    frozen_row3_early = rig.row(3);
    sent_early = rig.peer().sent.size();
  });
  rig.at(5.5, [&] {
    frozen_row3_late = rig.row(3);
    sent_late = rig.peer().sent.size();
  });
  rig.key(6.0, 'x', 0x2D);
  rig.at(6.8, [&] { thawed_row3 = rig.row(3); });
  run_until_shown(rig, "Transfer complete", 60);
  EXPECT_EQ(frozen_row1, "Status display frozen, transfer continues: type any key to restart it");
  EXPECT_EQ(frozen_row3_early.substr(3, 12), "Block:      ");
  EXPECT_EQ(frozen_row3_late, frozen_row3_early) << "the numbers stay blank";
  // The readings are 1.5 s apart, time for about ten acknowledgements, so more than five leaves a
  // margin.
  EXPECT_GT(sent_late, sent_early + 5) << "blocks are acknowledged meanwhile";
  // Column 10 is where the number starts: three columns of border and the seven characters of
  // "Block: ".
  EXPECT_NE(thawed_row3.substr(10, 5), "     ") << "the block number is back";
  EXPECT_EQ(read_file(rig.drive_dir() + "/FROZEN.DAT"), file);
}

// Tovrin: the name comes first, then a header block with size and date.
TEST(TovrinReceive, HeaderCutsTheFileAndGivesItsDate) {
  rig::Rig rig(options(1, 1));
  // DOS packing: hours * 2048 + minutes * 32 + seconds / 2, and years since 1980 * 512 + month *
  // 32 + day. Seconds are kept in steps of two, so an even 30 comes back unchanged.
  const uint16_t time = 13 * 2048 + 45 * 32 + 30 / 2, date = (1985 - 1980) * 512 + 11 * 32 + 5;
  std::vector<Exchange> script = name_exchange("REPORT.TXT");
  // The header takes the place of the first block after the start character; the data blocks
  // behind it still count from 1.
  script.push_back({kStart, tovrin_header(200, "REPORT.TXT", time, date)});
  script.push_back({{ACK}, block(1, kOne, true)});
  script.push_back({{ACK}, block(2, kTwo, true)});
  script.push_back({{ACK}, block(3, kOne, true)});  // beyond the size: acknowledged, not written
  script.push_back({{ACK}, "\x04"});
  script.push_back({{NAK}, "\x06\x04"});  // the end of the batch
  ScriptedSender sender(rig, script);
  receive_keys(rig, "*");
  uint64_t bells = 0;
  rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
  run_until_shown(rig, "All files received", 60, 1.0);
  EXPECT_TRUE(sender.finished());
  const std::string path = rig.drive_dir() + "/REPORT.TXT";
  // The header announces 200 bytes: all 128 of the first block and 72 of the second.
  EXPECT_EQ(read_file(path), kOne + kTwo.substr(0, 72));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  std::tm local{};
  // Compared as local time, because the header's fields are plain clock values with no time zone.
  localtime_r(&info.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 1985);
  EXPECT_EQ(local.tm_mon + 1, 11);
  EXPECT_EQ(local.tm_mday, 5);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_min, 45);
  EXPECT_EQ(local.tm_sec, 30);
  EXPECT_EQ(rig.machine().screen().bells() - bells, 3u) << "one for the file, two for the batch";
}

TEST(TovrinReceive, EarlyEndAndShortDisk) {
  struct ShortCase {
    const char* what;
    uint32_t size;
    uint64_t drive_size;
    // Left empty when the header alone must end the transfer; the checks at the end of the loop
    // branch on this.
    std::vector<Exchange> after_header;
    const char* message;
    std::string file;
  };
  // In the first case 128 of 300 bytes have come when the sender says EOT, and each repeat gets
  // another reply but does not close the file. In the second, 100000 bytes cannot fit in 8192, so
  // the file is refused before any data.
  const ShortCase cases[] = {
      {"EOT before the announced size", 300, 0,
       {{{ACK}, block(1, kOne, true)}, {{ACK}, "\x04"}, {kReply, "\x04"}, {kReply, "\x04"}},
       "Early End of File, Ignored", kOne},
      {"more than the drive holds", 100000, 8192, {}, "Not enough disk space for this file", ""},
  };
  for (const ShortCase& c : cases) {
    rig::Rig rig(options(1, 1, c.drive_size));
    std::vector<Exchange> script = name_exchange("BIG.DAT");
    // 0x21 is 1 * 32 + 1, which is 1 January 1980, the first date the packing can hold.
    script.push_back({kStart, tovrin_header(c.size, "BIG.DAT", 0, 0x21)});
    for (const Exchange& e : c.after_header) script.push_back(e);
    ScriptedSender sender(rig, script);
    Watcher watcher(rig, "n");
    receive_keys(rig, "*");
    uint64_t bells = 0;
    rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
    // Long enough for the tries to run out and the question to be answered with no.
    rig.boot(120);
    EXPECT_TRUE(watcher.saw(c.message)) << c.what;
    EXPECT_EQ(read_file(rig.drive_dir() + "/BIG.DAT"), c.file) << c.what;
    EXPECT_TRUE(sender.finished()) << c.what;
    if (c.after_header.empty()) {
      EXPECT_EQ(rig.machine().screen().bells() - bells, 3u) << c.what;
      EXPECT_TRUE(watcher.asked_at.empty()) << c.what;
    } else {
      EXPECT_EQ(watcher.asked_at.size(), 1u) << "the cycles go on until the tries run out";
    }
  }
}

TEST(Modem7Receive, HostileNamesStayInTheTargetDirectory) {
  struct NameCase {
    std::string form;     // the 11 characters the sender puts on the line
    const char* created;  // the host file, under SUB
  };
  // Eight characters of name and three of extension. Dots, slashes, colons and control characters
  // become $, so "../X" turns into "$$$X" and cannot climb out of the directory. A DOS device name
  // loses its first letter to $, with or without an extension: LPT1.TXT becomes $PT1.TXT.
  const NameCase cases[] = {{"../X       ", "$$$X"},
                            {"C:AUTOEXBAT", "C$AUTOEX.BAT"},
                            {"A\x02\x7F" + std::string(8, ' '), "A$$"},
                            {"CON        ", "$ON"},
                            {"LPT1    TXT", "$PT1.TXT"}};
  for (const NameCase& c : cases) {
    rig::Rig rig(options(2, 1));
    // Must exist before the command runs, since the answer "sub" names it as the target.
    fs::create_directory(fs::path(rig.drive_dir()) / "SUB");
    std::vector<Exchange> script;
    // The name exchange for a raw form, hostile characters and all.
    const std::string& form = c.form;
    unsigned sum = 0;
    for (size_t i = 0; i < form.size(); ++i) {
      // The receiver's NAK asks for a name; the sender answers with ACK and the first character
      // together, then sends one character for each ACK.
      script.push_back({{i == 0 ? NAK : ACK}, (i == 0 ? std::string(1, ACK) : "") + form[i]});
      sum += uint8_t(form[i]);
    }
    script.push_back({{ACK}, std::string(1, SUB)});
    // The receiver returns the sum of the eleven characters and the closing SUB, cut to one byte,
    // and the sender confirms it. For "A", 0x02, 0x7F and eight spaces: 65 + 2 + 127 + 256 + 26 =
    // 476, sent as 0xDC.
    script.push_back({{char((sum + SUB) & 0xFF)}, std::string(1, ACK)});
    script.push_back({kStart, block(1, kOne, true)});
    script.push_back({{ACK}, "\x04"});
    script.push_back({{NAK}, "\x06\x04"});
    ScriptedSender sender(rig, script);
    receive_keys(rig, "sub");
    run_until_shown(rig, "All files received", 60);
    EXPECT_TRUE(sender.finished()) << c.form;
    std::vector<std::string> names;
    // Searches the whole drive directory, not just SUB, so a file created beside the target counts
    // as well and breaks the check for exactly one.
    for (auto& entry : fs::recursive_directory_iterator(rig.drive_dir()))
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), rig.drive_dir()).string());
    ASSERT_EQ(names.size(), 1u) << c.form;
    EXPECT_EQ(names[0], std::string("SUB/") + c.created) << c.form;
  }
}

}  // namespace
