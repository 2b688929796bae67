// Kermit receive through the R command, against scripted senders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_receive.h"
#include "platform/consoles/text_screen.h"
#include "program/kermit_peers.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using namespace kermit_test;
using xmodem_test::read_file;
using xmodem_test::Watcher;
namespace fs = std::filesystem;

rig::RigOptions options(uint64_t drive_size = 0) {
  return {.command_tail = {},
          .drive_size_bytes = drive_size,
          .patches = {{patch_offset::baud_rate, 9600}, {patch_offset::transfer_mode, 5}}};
}

// ESC R, the answer, and the time by which it has been typed.
double receive_keys(rig::Rig& rig, const std::string& answer) {
  rig.type(1.0, "\x1br");
  rig.type(1.5, answer + "\r");
  // This allows 0.12 s for each key, the CR included, and half a second more: for "*" the result
  // is 2.24 s. The senders start then, when the program has its answer.
  return 1.5 + 0.12 * double(answer.size() + 1) + 0.5;
}

// The scripts rely on what this settles: "~" starts a repeat count, while "&" is an ordinary
// character.
const std::string kSendInit = packet('S', 0, peer_params('Y'));

// The data packet "ab" plus one byte, with a stray "x" after its "a". The
// added byte is chosen to match as the check of the first three data
// bytes, which is all that LEN tells a reader to take.
std::string third_byte_matching_a_stray() { return packet('D', 2, "axb").substr(7, 1); }
// For "axb" with number 2 the sum is 455, cut to 199, and the check comes out as "*". The packet
// is therefore built for "ab*", and the "x" goes in at index 5, after SOH, LEN, number, type and
// "a". A reader that trusts LEN takes "axb", finds "*" as a matching check, and has the real check
// and the CR left over.
std::string lengthened_by_a_stray() {
  return packet('D', 2, "ab" + third_byte_matching_a_stray()).insert(5, "x");
}

std::string types_of(const std::vector<Packet>& packets) {
  // A char plus a string joins them, so each packet adds its type, its number and a blank, as in
  // "Y0 Y1 ". The expected texts must end in that blank too.
  std::string out;
  for (const Packet& p : packets) out += p.type + std::to_string(p.seq) + " ";
  return out;
}

// The sender moves on after any reply, a refusal included, so a packet that is to come again has
// to stand in the script twice. Where the program ends the transaction itself, the last scripted
// packet gets no reply and the list of replies is one shorter than the script.
TEST(KermitReceive, ATransactionAsItComesAndGoes) {
  struct Case {
    const char* what;
    std::vector<std::string> script;  // after the Send-Init
    std::string replies;              // type and number of every packet the program sent
    std::string file;                 // ONE.TXT afterwards
    const char* message;
  };
  // In the encoded data "~$A" is four times "A" and "#M#J" is CR LF. In "~ A" the blank is a count
  // of 0, which is refused, while "~!A" is a count of 1 and gives a single "A". Replacing index 5
  // of a packet changes its second data byte and leaves the old check, which no longer holds.
  const Case cases[] = {
      {"clean",
       {packet('F', 1, "one.txt"), packet('D', 2, "hello ~$A#M#J"), packet('Z', 3, ""),
        packet('B', 4, "")},
       "Y0 Y1 Y2 Y3 Y4 ", "hello AAAA\r\n", "All Files Recieived"},
      {"a repeated data packet is written once",
       {packet('F', 1, "one.txt"), packet('D', 2, "abc"), packet('D', 2, "abc"),
        packet('D', 3, "def"), packet('Z', 4, ""), packet('B', 5, "")},
       "Y0 Y1 Y2 Y2 Y3 Y4 Y5 ", "abcdef", "All Files Recieived"},
      {"a repeated Send-Init is answered again",
       {kSendInit, packet('F', 1, "one.txt"), packet('Z', 2, ""), packet('B', 3, "")},
       "Y0 Y0 Y1 Y2 Y3 ", "", "All Files Recieived"},
      {"a repeated header and end of file",
       {packet('F', 1, "one.txt"), packet('F', 1, "one.txt"), packet('D', 2, "x"),
        packet('Z', 3, ""), packet('Z', 3, ""), packet('B', 4, "")},
       "Y0 Y1 Y1 Y2 Y3 Y3 Y4 ", "x", "All Files Recieived"},
      {"a damaged packet is refused and sent again",
       {packet('F', 1, "one.txt"), packet('D', 2, "abc").replace(5, 1, "X"), packet('D', 2, "abc"),
        packet('Z', 3, ""), packet('B', 4, "")},
       "Y0 Y1 N2 Y2 Y3 Y4 ", "abc", "All Files Recieived"},
      {"a repeat count below 1 is a bad packet",
       {packet('F', 1, "one.txt"), packet('D', 2, "~ A"), packet('D', 2, "~!A"),
        packet('Z', 3, ""), packet('B', 4, "")},
       "Y0 Y1 N2 Y2 Y3 Y4 ", "A", "All Files Recieived"},
      {"a header two ahead ends the transaction",
       {packet('F', 3, "one.txt")}, "Y0 ", "(none)", "File Not Transferred"},
      {"a packet longer than its length is refused, though its check matches",
       {packet('F', 1, "one.txt"), lengthened_by_a_stray(),
        packet('D', 2, "ab" + third_byte_matching_a_stray()), packet('Z', 3, ""),
        packet('B', 4, "")},
       "Y0 Y1 N2 Y2 Y3 Y4 ", "ab" + third_byte_matching_a_stray(), "All Files Recieived"},
      {"data two ahead ends the transaction, the part kept",
       {packet('F', 1, "one.txt"), packet('D', 2, "part"), packet('D', 4, "more")},
       "Y0 Y1 Y2 ", "part", "File Not Transferred"},
      {"an error packet",
       {packet('F', 1, "one.txt"), packet('D', 2, "part"), packet('E', 3, "Disk full")},
       "Y0 Y1 Y2 ", "part", "Remote: \"Disk full\""},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    const double start = receive_keys(rig, "*");
    std::vector<std::string> script{kSendInit};
    script.insert(script.end(), c.script.begin(), c.script.end());
    KermitSender sender(rig, start, script);
    Watcher watcher(rig);
    uint64_t bells = 0;
    // The count is taken before the first key at 1.0 s, so bells from start-up are left out of the
    // difference checked below.
    rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
    xmodem_test::run_until_shown(rig, c.message, 120, 1.0);
    // This says only that the last packet was sent; whether it was answered shows in the replies.
    EXPECT_TRUE(sender.finished()) << c.what;
    EXPECT_EQ(types_of(sender.replies()), c.replies) << c.what;
    const std::string path = rig.drive_dir() + "/ONE.TXT";
    // "(none)" keeps a file that was never made apart from an empty one, which the repeated
    // Send-Init case expects.
    EXPECT_EQ(fs::exists(path) ? read_file(path) : "(none)", c.file) << c.what;
    EXPECT_TRUE(watcher.saw(c.message)) << c.what;
    const bool complete = std::string(c.message) == "All Files Recieived";
    // A complete transfer rings twice and one that ends early three times.
    EXPECT_EQ(rig.machine().screen().bells() - bells, complete ? 2u : 3u) << c.what;
    // The note about a kept part is expected only where a file had been opened; a header that was
    // refused leaves nothing to keep.
    if (!complete && c.file != "(none)") {
      EXPECT_EQ(rig.row(2).substr(3, 32), "File: ONE.TXT (incomplete, kept)") << c.what;
    }
  }
}

TEST(KermitReceive, SendInitAnswerCarriesOurParameters) {
  rig::Rig rig(options());
  const double start = receive_keys(rig, "*");
  // This peer refuses eighth-bit prefixing with "N" and repeat counts with a blank. The script
  // ends here, so the program is left waiting for a file header with its window still up.
  KermitSender sender(rig, start, {packet('S', 0, "~* @-#N1 ")});
  xmodem_test::run_until_shown(rig, "Getting File Name", 30);
  const std::vector<Packet> replies = sender.replies();
  ASSERT_GE(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, 'Y');
  EXPECT_EQ(replies[0].data, "~H @-#N1 ") << "the peer's refusals come back";
  EXPECT_EQ(rig.row(3).substr(57, 21), " (KERMIT)            ");
}

// The directory comes from the user's answer and the name from the sender's header, of which only
// the last path component is used. What DOS cannot take becomes "$", and the first letter of a
// device name does too, so "con" lands as "$ON".
TEST(KermitReceive, WhereFilesGoAndUnderWhichName) {
  struct Case {
    const char* what;
    std::string answer;
    std::string header;  // the name as the sender encoded it
    std::string path;    // where the file lands, from the drive's root
  };
  // Headers are encoded like data: "#[" is the ESC character, which becomes "$", and "##1#~"
  // decodes to "#1~". Names are cut to eight characters and extensions to three.
  const Case cases[] = {
      {"* is the current directory", "*", "abc.txt", "ABC.TXT"},
      {"a directory with its separator", "\\DL\\", "abc.txt", "DL/ABC.TXT"},
      {"a name after the last separator is dropped", "\\DL\\SUB", "abc.txt", "DL/ABC.TXT"},
      {"the sender's path goes", "*", "C:\\TMP\\abc.txt", "ABC.TXT"},
      {"slashes and dot-dot go", "*", "../../etc/passwd", "PASSWD"},
      {"dot-dot alone", "*", "..", "$"},
      {"a device name", "*", "con", "$ON"},
      {"a device name with extension", "*", "AUX.TXT", "$UX.TXT"},
      {"characters DOS does not take", "*", "a b.c.d", "A$B.C$D"},
      {"a leading dot", "*", ".profile", "$PROFILE"},
      {"control characters", "*", "x#[y", "X$Y"},
      {"cut as DOS cuts", "*", "verylongname.text", "VERYLONG.TEX"},
      {"encoded prefix characters", "*", "R&D##1#~.TXT", "R&D#1~.TXT"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    // DL is made for every case but SUB for none, so "\DL\SUB" can only land in DL.
    fs::create_directories(rig.drive_dir() + "/DL");
    const double start = receive_keys(rig, c.answer);
    KermitSender sender(rig, start,
                        {kSendInit, packet('F', 1, c.header), packet('D', 2, "data"),
                         packet('Z', 3, ""), packet('B', 4, "")});
    xmodem_test::run_until_shown(rig, "All Files Recieived", 60);
    EXPECT_TRUE(sender.finished()) << c.what;
    EXPECT_EQ(read_file(rig.drive_dir() + "/" + c.path), "data") << c.what;
  }
}

TEST(KermitReceive, AnExistingFileIsReplaced) {
  rig::Rig rig(options());
  // The old file is much longer than the new three bytes, so any of it left behind would show in
  // the comparison.
  xmodem_test::write_file(rig.drive_dir() + "/ONE.TXT", std::string(3000, 'o'));
  const double start = receive_keys(rig, "*");
  KermitSender sender(rig, start,
                      {kSendInit, packet('F', 1, "ONE.TXT"), packet('D', 2, "new"),
                       packet('Z', 3, ""), packet('B', 4, "")});
  xmodem_test::run_until_shown(rig, "All Files Recieived", 60);
  EXPECT_EQ(read_file(rig.drive_dir() + "/ONE.TXT"), "new");
}

// A disk that fills: the sender hears why in an error packet, the user
// reads it, and the part written stays.
TEST(KermitReceive, AFullDiskEndsTheTransferAndTellsTheSender) {
  // The drive takes 4096 bytes, which is eight writes of 512.
  rig::Rig rig(options(4096));
  const double start = receive_keys(rig, "*");
  std::vector<std::string> script{kSendInit, packet('F', 1, "big.bin")};
  // Packet numbers go on from the header's 1 and wrap from 63 to 0. "~~" is a count of 94, so each
  // packet decodes to 3 x 94 = 282 bytes: 14 packets make 3,948, and the 15th passes the 4,096 the
  // drive can hold.
  for (int i = 0; i < 200; ++i) script.push_back(packet('D', (2 + i) % 64, "~~x~~y~~z"));
  KermitSender sender(rig, start, script);
  Watcher watcher(rig);
  // The sender's script goes on after the error; its traffic would take
  // the window down soon.
  xmodem_test::run_until_shown(rig, "Disk write error", 120, 0.01);
  const std::vector<Packet> replies = sender.replies();
  // back() must not be called on an empty vector, so the test stops here if there were no replies.
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(replies.back().type, 'E');
  EXPECT_EQ(replies.back().data, "Disk write error");
  EXPECT_TRUE(watcher.saw("Disk write error, file not complete"));
  EXPECT_EQ(rig.row(2).substr(3, 32), "File: BIG.BIN (incomplete, kept)");
  // Every 512-byte write that fitted stays whole, and nothing after it.
  std::string sent;
  // Rebuilds the decoded stream to compare its first 4096 bytes with the file.
  for (int i = 0; i < 200; ++i)
    for (const char c : {'x', 'y', 'z'}) sent += std::string(94, c);  // "~~x~~y~~z"
  EXPECT_EQ(read_file(rig.drive_dir() + "/BIG.BIN"), sent.substr(0, 4096));
}

// Nothing from the sender: N for packet 0 about every 30 seconds, until
// the tries run out and the user is asked.
TEST(KermitReceive, SilenceIsAnsweredWithNakUntilTheUserGivesUp) {
  rig::Rig rig(options());
  receive_keys(rig, "*");
  // The watcher answers "n" when the program asks whether to go on, which ends the transfer.
  Watcher watcher(rig, "n");
  uint64_t bells = 0;
  rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
  // 40 tries of about 30 seconds come to some 1,200 s of virtual time, so the limit has to be well
  // above that.
  xmodem_test::run_until_shown(rig, "File Not Transferred", 2000, 1.0);
  const std::vector<Packet> sent = packets_in(rig.peer().sent);
  // Each entry such as "N0 " is three characters long, so nine cover the first three packets.
  EXPECT_EQ(types_of(sent).substr(0, 9), "N0 N0 N0 ");
  EXPECT_EQ(sent.size(), 40u) << "kermit_init's 40 tries";
  EXPECT_EQ(watcher.asked_at.size(), 1u);
  // Three bells belong to a transfer that ends early, as in the transaction test; this run, with
  // its one question, has one more.
  EXPECT_EQ(rig.machine().screen().bells() - bells, 3u + 1u);
}

// A sender that falls silent in the middle of a file: each 30-second wait
// for its next packet ends in a N for it, until the tries run out; the user
// says no more, and what was acknowledged stays on disk.
TEST(KermitReceive, ASenderThatFallsSilentLeavesWhatCameKept) {
  rig::Rig rig(options());
  const double start = receive_keys(rig, "*");
  KermitSender sender(rig, start,
                      {kSendInit, packet('F', 1, "one.txt"), packet('D', 2, "the part that came")});
  Watcher watcher(rig, "n");
  xmodem_test::run_until_shown(rig, "File Not Transferred", 2000, 1.0);
  EXPECT_TRUE(sender.finished());
  const std::string replies = types_of(sender.replies());
  EXPECT_EQ(replies.substr(0, 15), "Y0 Y1 Y2 N3 N3 ");
  EXPECT_EQ(watcher.asked_at.size(), 1u);
  EXPECT_EQ(read_file(rig.drive_dir() + "/ONE.TXT"), "the part that came");
  EXPECT_EQ(rig.row(2).substr(3, 32), "File: ONE.TXT (incomplete, kept)");
}

}  // namespace
