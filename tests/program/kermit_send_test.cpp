// Kermit send through the T command, against a scripted receiver that
// decodes the program's packets and answers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/consoles/text_screen.h"
#include "program/kermit_peers.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using namespace kermit_test;
using xmodem_test::Watcher;
using xmodem_test::write_file;
namespace fs = std::filesystem;

rig::RigOptions options() {
  return {.command_tail = {},
          .drive_size_bytes = 0,
          .patches = {{patch_offset::baud_rate, 9600}, {patch_offset::transfer_mode, 5}}};
}

void transmit_keys(rig::Rig& rig, const std::string& answer) {
  rig.type(1.0, "\x1bt");
  rig.type(1.5, answer + "\r");
}

std::string types_of(const std::vector<Packet>& packets) {
  std::string out;
  for (const Packet& p : packets) out += p.type;
  return out;
}

TEST(KermitSend, AListInOneTransaction) {
  rig::Rig rig(options());
  const std::string big(1000, 'b');
  write_file(rig.drive_dir() + "/a.txt", "first\r\n");
  write_file(rig.drive_dir() + "/empty.txt", "");
  write_file(rig.drive_dir() + "/big.txt", big);
  write_file(rig.drive_dir() + "/notes.doc", "not sent");
  fs::create_directories(rig.drive_dir() + "/OTHER");
  write_file(rig.drive_dir() + "/OTHER/x.doc", "from the other directory");
  KermitReceiver receiver(rig, peer_params('Y'));
  Watcher watcher(rig);
  uint64_t bells = 0;
  rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
  transmit_keys(rig, "*.txt other\\x.doc");
  xmodem_test::run_until_shown(rig, "All Files Sent OK", 120);

  ASSERT_EQ(receiver.files.size(), 4u);
  std::vector<std::string> names;
  for (const auto& f : receiver.files) names.push_back(f.name);
  std::sort(names.begin(), names.end() - 1);  // directory order is the host's
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "BIG.TXT", "EMPTY.TXT", "X.DOC"}));
  for (const auto& f : receiver.files) {
    EXPECT_TRUE(f.closed) << f.name;
    const std::string expected = f.name == "A.TXT"     ? "first\r\n"
                                 : f.name == "BIG.TXT" ? big
                                 : f.name == "X.DOC"   ? "from the other directory"
                                                       : "";
    EXPECT_EQ(f.data, expected) << f.name;
  }
  EXPECT_TRUE(receiver.ended);
  const std::string types = types_of(receiver.packets);
  EXPECT_EQ(types.front(), 'S');
  EXPECT_EQ(std::count(types.begin(), types.end(), 'S'), 1) << "one transaction";
  EXPECT_EQ(types.substr(types.size() - 2), "ZB");
  EXPECT_NE(types.find("FDZ"), std::string::npos) << "the empty file: one data packet";
  int seq = 0;
  for (const Packet& p : receiver.packets) EXPECT_EQ(p.seq, seq++ % 64) << types;
  EXPECT_TRUE(watcher.saw("Sending Data Block"));
  EXPECT_EQ(rig.row(3).substr(57, 21), " (KERMIT)       (rpt)");
  // A ring with each end of file, one with the last, two at the end.
  EXPECT_EQ(rig.machine().screen().bells() - bells, 4u + 1u + 2u);
}

TEST(KermitSend, ListEntriesThatMatchNothing) {
  struct Case {
    const char* what;
    std::string answer;
    std::string keys;   // to "File not Found, try next one?"
    size_t files;       // that went
    std::string types;  // of the packets sent
    const char* message;
  };
  const Case cases[] = {
      {"yes goes on", "none.* a.txt", "y", 1, "SFDZB", "All Files Sent OK"},
      {"no with nothing sent", "none.* a.txt", "n", 0, "S", "File Not Transferred"},
      {"no after a file", "a.txt none.* b.txt", "n", 1, "SFDZB", "All Files Sent OK"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    write_file(rig.drive_dir() + "/a.txt", "a");
    write_file(rig.drive_dir() + "/b.txt", "b");
    KermitReceiver receiver(rig, peer_params('Y'));
    Watcher watcher(rig, c.keys);
    transmit_keys(rig, c.answer);
    xmodem_test::run_until_shown(rig, c.message, 120);
    EXPECT_EQ(watcher.asked_at.size(), 1u) << c.what;
    EXPECT_TRUE(watcher.saw("File not Found, try next one?")) << c.what;
    EXPECT_EQ(receiver.files.size(), c.files) << c.what;
    EXPECT_EQ(types_of(receiver.packets), c.types) << c.what;
  }
}

TEST(KermitSend, EmptyAnswerSendsNothing) {
  rig::Rig rig(options());
  KermitReceiver receiver(rig, peer_params('Y'));
  transmit_keys(rig, "");
  rig.boot(10);
  EXPECT_TRUE(receiver.packets.empty());
}

// The receiver's answers to the program's data packets.
TEST(KermitSend, AnswersToDataPackets) {
  struct Case {
    const char* what;
    // The answer to a data packet; "usual" is the acknowledgement.
    std::function<std::string(const Packet&, const std::string&, int& data_seen)> answer;
    std::string types;
    const char* message;
  };
  const Case cases[] = {
      {"NAK for the next packet acknowledges this one",
       [](const Packet& p, const std::string& usual, int&) {
         return p.type == 'D' ? packet('N', (p.seq + 1) % 64, "") : usual;
       },
       "SFDDZB", "All Files Sent OK"},
      {"NAK for this packet sends it again",
       [](const Packet& p, const std::string& usual, int& seen) {
         return p.type == 'D' && seen++ == 0 ? packet('N', p.seq, "") : usual;
       },
       "SFDDDZB", "All Files Sent OK"},
      {"an acknowledgement of another packet sends it again",
       [](const Packet& p, const std::string& usual, int& seen) {
         return p.type == 'D' && seen++ == 1 ? packet('Y', p.seq - 1, "") : usual;
       },
       "SFDDDZB", "All Files Sent OK"},
      {"an error packet ends the transaction",
       [](const Packet& p, const std::string& usual, int& seen) {
         return p.type == 'D' && seen++ == 1 ? packet('E', p.seq, "Disk full") : usual;
       },
       "SFDD", "Remote: \"Disk full\""},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    // Two data packets without repeat counts.
    const std::string data = std::string(100, 'x') + std::string(20, '\x81');
    write_file(rig.drive_dir() + "/three.txt", data);
    KermitReceiver receiver(rig, peer_params('N', ' '));
    int seen = 0;
    receiver.answer = [&](const Packet& p, const std::string& usual) {
      return c.answer(p, usual, seen);
    };
    Watcher watcher(rig);
    uint64_t bells = 0;
    rig.at(0.5, [&] { bells = rig.machine().screen().bells(); });
    transmit_keys(rig, "three.txt");
    xmodem_test::run_until_shown(rig, c.message, 120);
    EXPECT_EQ(types_of(receiver.packets), c.types) << c.what;
    if (c.message[0] == 'R') {
      EXPECT_EQ(rig.machine().screen().bells() - bells, 3u) << c.what;
    } else {
      ASSERT_EQ(receiver.files.size(), 1u) << c.what;
      EXPECT_EQ(receiver.files[0].data, data) << c.what;
    }
  }
}

// The status line is drawn while each packet is on its way: by the time the
// peer has a packet, the window shows its state, the data packets counted
// before it and the tries left as that try began (one fewer for a packet
// sent again).
TEST(KermitSend, EachPacketsStatusIsUpBeforeItHasGone) {
  rig::Rig rig(options());
  // Two data packets without repeat counts.
  write_file(rig.drive_dir() + "/two.txt", std::string(150, 'x'));
  KermitReceiver receiver(rig, peer_params('N', ' '));
  std::vector<std::string> seen;  // type, message, block and tries fields
  int data_packets = 0;
  receiver.answer = [&](const Packet& p, const std::string& usual) {
    const std::string numbers = rig.row(3);
    std::string message = rig.row(1).substr(3, 74);
    message.erase(message.find_last_not_of(' ') + 1);
    seen.push_back(std::string(1, p.type) + " " + message + " | " + numbers.substr(10, 5) + "|" +
                   numbers.substr(52, 5));
    // The second data packet is refused once.
    if (p.type == 'D' && ++data_packets == 2) return packet('N', p.seq, "");
    return usual;
  };
  transmit_keys(rig, "two.txt");
  xmodem_test::run_until_shown(rig, "All Files Sent OK", 120);
  const std::vector<std::string> expected = {
      "S Send Initialization | 0    |40   ",  // the tries before the peer's
      "F Sending Filename | 0    |20   ",
      "D Sending Data Block | 0    |20   ",
      "D Sending Data Block | 1    |20   ",
      "D Sending Data Block | 1    |19   ",
  };
  ASSERT_GE(seen.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5), expected);
  EXPECT_EQ(seen.back().substr(0, 1), "B");
  EXPECT_EQ(seen.back().substr(seen.back().size() - 11), "2    |20   ");
}

// A receiver that goes quiet after the first data packet: the next is sent
// again after each 30-second mark wait, until the peer's 20 tries are used
// up. Frozen, the window thaws and the transfer ends without asking.
TEST(KermitSend, WhenTheTriesRunOut) {
  struct Case {
    const char* what;
    bool frozen;
    std::string keys;
    size_t questions;
    size_t data_packets;
  };
  const Case cases[] = {
      {"asked, and no", false, "n", 1, 1 + 20},
      {"asked, yes, then no", false, "yn", 2, 1 + 40},
      {"frozen: not asked", true, "", 0, 1 + 20},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    std::string two_packets;
    for (int i = 0; i < 15; ++i) two_packets += "abcdefghij";
    write_file(rig.drive_dir() + "/q.txt", two_packets);
    KermitReceiver receiver(rig, peer_params('N'));
    bool first = true;
    receiver.answer = [&](const Packet& p, const std::string& usual) {
      if (p.type != 'D') return usual;
      if (!first) return std::string();
      first = false;
      // Ctrl-S meets the status poll that follows this acknowledgement
      // (while a packet is awaited keys are read only for the escape key).
      if (c.frozen) rig.machine().keyboard().push_key(0x13, 0x1F);
      return usual;
    };
    Watcher watcher(rig, c.keys);
    transmit_keys(rig, "q.txt");
    xmodem_test::run_until_shown(rig, "File Not Transferred", 4000);
    EXPECT_EQ(watcher.asked_at.size(), c.questions) << c.what;
    const std::string types = types_of(receiver.packets);
    EXPECT_EQ(size_t(std::count(types.begin(), types.end(), 'D')), c.data_packets) << c.what;
    if (c.frozen) {
      EXPECT_TRUE(watcher.saw("Status display frozen")) << c.what;
    }
  }
}

}  // namespace
