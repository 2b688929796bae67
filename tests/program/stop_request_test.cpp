// A stop request (what a termination signal makes) in the middle of a
// receive, carried out as a host does it: whatever the program waits at,
// the keys that lead out of there are typed, until terminal mode's quit
// ends the run. Everything the program acknowledged or showed is then in
// its file, and the program ended itself ("Returning to DOS", exit 0)
// rather than being switched off.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/settings.h"
#include "host/run/orderly_stop.h"
#include "platform/consoles/keyboard.h"
#include "program/kermit_peers.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using xmodem_test::read_file;
namespace fs = std::filesystem;

// From the first 10 ms turn at which `when` holds, the host's orderly stop
// runs every 10 ms of virtual time. Its grace is long enough never to end
// here: a program that does not find its way out runs into the test's
// limit and is switched off there.
class StopRequest {
 public:
  StopRequest(rig::Rig& rig, std::function<bool()> when) : rig_(rig), when_(std::move(when)) {
    schedule(0.5);
  }
  ~StopRequest() { *alive_ = false; }
  bool requested() const { return requested_; }
  double requested_at() const { return requested_at_; }

 private:
  void schedule(double t) {
    rig_.at(t, [this, alive = alive_] {
      if (*alive) turn();
    });
  }
  void turn() {
    if (!requested_ && when_()) {
      requested_ = true;
      requested_at_ = rig_.now();
    }
    if (requested_) {
      platform::Keyboard& keyboard = rig_.machine().keyboard();
      const host::OrderlyStop::Step step = stop_.step(SIGTERM, keyboard.empty());
      for (const host::PcKey& key : step.keys) keyboard.push_key(key.character, key.scan_code);
    }
    schedule(rig_.now() + 0.01);
  }

  rig::Rig& rig_;
  std::function<bool()> when_;
  host::OrderlyStop stop_{quit_keys, 3'600'000'000'000};
  bool requested_ = false;
  double requested_at_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

rig::RigOptions options(uint16_t mode, uint16_t use_crc = 1) {
  return {.command_tail = {},
          .patches = {{patch_offset::baud_rate, 9600},
                      {patch_offset::transfer_mode, mode},
                      {patch_offset::use_crc, use_crc}}};
}

// ESC R and the answer to the prompt; when it has been typed.
double receive_keys(rig::Rig& rig, const std::string& answer) {
  rig.type(1.0, "\x1br");
  rig.type(1.5, answer + "\r");
  return 1.5 + 0.12 * double(answer.size() + 1) + 0.5;
}

// The program ended itself through its quit, in less time than the grace
// after which a host switches it off (with a second to spare).
void expect_quit(rig::Rig& rig, int code, const StopRequest& stop, const char* what) {
  EXPECT_EQ(code, 0) << what << ": switched off, not quit";
  EXPECT_TRUE(rig.screen_shows("Returning to DOS")) << what;
  EXPECT_LT(rig.now() - stop.requested_at(), double(host::OrderlyStop::kGraceNs) / 1e9 - 1) << what;
}

// Kermit: the data of every packet the program acknowledged is in the
// file, whether the sender falls silent after it (in the middle of the next
// packet, too) or goes on sending.
TEST(StopRequest, KermitReceiveKeepsEveryAcknowledgedPacket) {
  using namespace kermit_test;
  struct Case {
    const char* what;
    int data_packets;  // after the first, which holds 12 bytes
    bool cut_short;    // the sender stops inside the packet after those
  };
  const Case cases[] = {{"the sender falls silent", 0, false},
                        {"the sender stops inside a packet", 0, true},
                        {"the sender goes on", 50, false}};
  for (const Case& c : cases) {
    rig::Rig rig(options(5));
    const double start = receive_keys(rig, "*");
    std::vector<std::string> data{"twelve bytes"};
    for (int i = 0; i < c.data_packets; ++i) data.push_back("packet " + std::to_string(i) + ";");
    std::vector<std::string> script{packet('S', 0, peer_params('Y')), packet('F', 1, "one.txt")};
    for (size_t i = 0; i < data.size(); ++i) script.push_back(packet('D', int(2 + i), data[i]));
    if (c.cut_short) script.push_back(packet('D', int(2 + data.size()), "never ends").substr(0, 6));
    KermitSender sender(rig, start, script);
    // The first data packet acknowledged, the next (if any) on its way.
    StopRequest stop(rig, [&] {
      for (const Packet& p : sender.replies())
        if (p.type == 'Y' && p.seq == 2) return true;
      return false;
    });
    const int code = rig.boot(120);
    ASSERT_TRUE(stop.requested()) << c.what;
    expect_quit(rig, code, stop, c.what);
    std::string acknowledged;
    for (const Packet& p : sender.replies())
      if (p.type == 'Y' && p.seq >= 2 && size_t(p.seq - 2) < data.size()) acknowledged += data[p.seq - 2];
    EXPECT_GE(acknowledged.size(), 12u) << c.what;
    if (c.data_packets > 0) {
      EXPECT_FALSE(sender.finished()) << c.what << ": the stop came too late";
    }
    EXPECT_EQ(read_file(rig.drive_dir() + "/ONE.TXT"), acknowledged) << c.what;
  }
}

// The text download: every byte shown is in the file, the partly filled
// buffer too.
TEST(StopRequest, TextDownloadKeepsEveryByteShown) {
  rig::Rig rig(options(4));
  receive_keys(rig, "text.txt");
  std::string text;
  for (int i = 0; text.size() < 2650; ++i) text += "line " + std::to_string(i) + " of the download\r\n";
  text += "the end";
  rig.say(4.0, text);
  StopRequest stop(rig, [&] { return rig.screen_shows("the end"); });
  const int code = rig.boot(60);
  ASSERT_TRUE(stop.requested());
  expect_quit(rig, code, stop, "text download");
  EXPECT_EQ(read_file(rig.drive_dir() + "/TEXT.TXT"), text);
}

// The XMODEM family: the blocks acknowledged are in the file, cut to a
// Tovrin header's size and with its date.
TEST(StopRequest, XmodemReceivesKeepEveryAcknowledgedBlock) {
  using namespace xmodem_test;
  const std::string one(128, 'a'), two(128, 'b');
  const uint16_t time = 13 * 2048 + 45 * 32 + 30 / 2, date = (1985 - 1980) * 512 + 11 * 32 + 5;
  const std::set<char> start = {'C', NAK};
  struct Case {
    const char* what;
    uint16_t mode;
    std::string answer;
    std::vector<Exchange> script;
    std::string file;
    std::string data;
    bool dated;
  };
  std::vector<Exchange> modem7 = name_exchange("M7.DAT");
  modem7.push_back({start, block(1, one, true)});
  modem7.push_back({{ACK}, block(2, two, true)});
  std::vector<Exchange> tovrin = name_exchange("TOV.DAT");
  tovrin.push_back({start, tovrin_header(300, "TOV.DAT", time, date)});
  tovrin.push_back({{ACK}, block(1, one, true)});
  tovrin.push_back({{ACK}, block(2, two, true)});
  const Case cases[] = {
      {"XMODEM", 3, "x.dat", {{start, block(1, one, true)}, {{ACK}, block(2, two, true)}},
       "X.DAT", one + two, false},
      {"MODEM7", 2, "*", modem7, "M7.DAT", one + two, false},
      {"Tovrin", 1, "*", tovrin, "TOV.DAT", one + two, true},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(c.mode));
    ScriptedSender sender(rig, c.script);
    SentSince line(rig, 1.0);
    receive_keys(rig, c.answer);
    // The last block acknowledged: the sender has said it all, and the
    // program's answer to it is on the line.
    size_t acks_then = 0;
    StopRequest stop(rig, [&] {
      if (!sender.finished()) return false;
      if (acks_then == 0) acks_then = line.text().size();
      return line.text().size() > acks_then && line.text().back() == ACK;
    });
    const int code = rig.boot(120);
    ASSERT_TRUE(stop.requested()) << c.what;
    expect_quit(rig, code, stop, c.what);
    const std::string path = rig.drive_dir() + "/" + c.file;
    EXPECT_EQ(read_file(path), c.data) << c.what;
    if (c.dated) {
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      std::tm local{};
      localtime_r(&info.st_mtime, &local);
      EXPECT_EQ(local.tm_year + 1900, 1985) << c.what;
      EXPECT_EQ(local.tm_mday, 5) << c.what;
    }
  }
}

// The conversation capture: what was shown before a command started is in
// its file, from inside the command (its answers, its pauses) too.
TEST(StopRequest, CaptureKeepsWhatWasShownWhereverTheProgramWaits) {
  struct Case {
    const char* what;
    std::string keys;  // typed after the text came
  };
  const Case cases[] = {
      {"terminal mode", ""},
      {"the command menu", "\x1b"},
      {"the status list's ESCape", "\x1b?"},
      {"a file name prompt", "\x1br"},
      {"a setting's choices", "\x1bv"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(3));
    rig.type(1.0, "\x1b" "c");
    rig.type(2.0, "cap.log\r");
    rig.say(4.0, "some text on the screen\r\n");
    rig.type(6.0, c.keys);
    StopRequest stop(rig, [&] { return rig.now() > 9.0; });
    const int code = rig.boot(60);
    ASSERT_TRUE(stop.requested()) << c.what;
    expect_quit(rig, code, stop, c.what);
    EXPECT_EQ(read_file(rig.drive_dir() + "/CAP.LOG"), "some text on the screen\r\n") << c.what;
  }
}

}  // namespace
