// The text upload against scripted hosts: what goes on the line, the
// pacing by the echo, XOFF, the stop question and the digit keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "disk_files.h"
#include "rig/rig.h"

namespace {

using namespace disk_files;
constexpr char kEsc[] = "\x1b";

// Field order matters: the case tables fill this by position, so {1, 0} keeps line feeds with full
// duplex and {0, 1} is half duplex with line feeds dropped. The defaults leave both off.
struct Line {
  uint16_t add_linefeeds = 0;
  uint16_t half_duplex = 0;
};

// Each setting goes in as a patch before the rig starts, so a test sets up its mode here and types
// only the upload command itself.
rig::RigOptions ascii_mode(Line line = {}) {
  rig::RigOptions options;
  options.patches = {{patch_offset::baud_rate, 9600},
                     {patch_offset::transfer_mode, 4},
                     {patch_offset::add_linefeeds, line.add_linefeeds},
                     {patch_offset::half_duplex, line.half_duplex}};
  return options;
}

// What start-up sends is not the upload's.
void forget_start_up(rig::Rig& rig, std::vector<double>& times) {
  // 0.9 s comes just before the tests start typing at 1.0 s. The bytes and their times are cleared
  // together, so that times[i] stays the time of sent[i].
  rig.at(0.9, [&rig, &times] {
    rig.peer().sent.clear();
    times.clear();
  });
}

// A host that echoes every byte, and the virtual time of each byte sent.
struct EchoingHost {
  rig::Rig& rig;
  bool echoing = true;
  std::vector<double> times;
  explicit EchoingHost(rig::Rig& r) : rig(r) {
    // The callback holds `this`, so the host has to stay where it was built for as long as the rig
    // runs. A test may put its own callback here afterwards and still use `times`.
    rig.peer().on_byte = [this](uint8_t b) {
      times.push_back(rig.now());
      if (echoing) rig.peer().say(std::string(1, char(b)));
    };
    forget_start_up(rig, times);
  }
};

// Drops the box's left border in column 0 and the padding on the right. On a blank row
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty string.
std::string inside(const rig::Rig& rig, int r) {
  std::string text = rig.row(r).substr(1, 78);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextUpload, WhatGoesOnTheLine) {
  // The NUL case gives its length, 5, because a plain literal would end at the NUL and never put
  // "CD" in the file. The half duplex case ends in "BC" with no line end, and none is added to
  // what is sent.
  struct Case {
    const char* what;
    std::string file;
    Line line;
    std::string sent;
  } cases[] = {
      {"line feeds dropped, an empty line sent as a space", "A\r\n\r\nB\r\n", {}, "A\r \rB\r"},
      {"line feeds kept", "A\r\n\r\nB\r\n", {1, 0}, "A\r\n \r\nB\r\n"},
      {"Ctrl-Z ends the text", "AB\x1a" "CD", {}, "AB"},
      {"NUL ends the text", std::string("AB\0CD", 5), {}, "AB"},
      {"tabs and high bytes as they are", "a\tb\xe9\r", {}, "a\tb\xe9\r"},
      {"half duplex", "A\r\n\r\nBC", {0, 1}, "A\r \rBC"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(ascii_mode(c.line));
    EchoingHost host(rig);
    // In half duplex the program shows what it sends by itself, so the host stays silent.
    host.echoing = !c.line.half_duplex;
    write_file(fs::path(rig.drive_dir()) / "SEND.TXT", c.file);
    rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
    std::string end_rows[3];
    // The rows are read while the program still runs, a tenth of a second before boot's limit ends
    // the run.
    rig.at(5.0, [&] { for (int r = 1; r <= 3; ++r) end_rows[r - 1] = inside(rig, r); });
    rig.boot(5.1);
    EXPECT_EQ(rig.peer().sent, c.sent) << c.what;
    EXPECT_EQ(end_rows[0], "  Complete") << c.what;
    EXPECT_EQ(end_rows[1], "  Text File: SEND.TXT") << c.what;
    EXPECT_EQ(uint8_t(rig.row(3)[0]), 0xC8) << c.what << ": the box ends on row 3";
    if (c.line.half_duplex) {
      EXPECT_TRUE(rig.screen_shows("BC")) << c.what << ": shown as sent";
    }
  }
}

// Every kind of line end goes out as the CR LF file does: a line feed that
// does not follow a carriage return ends its line as one would.
TEST(TextUpload, LineEndsOfEveryKind) {
  // The line feed then opens the second block, so it is dropped only if the program remembers
  // across the block read that the last byte was a CR.
  const std::string block(511, 'x');  // a CR as the last byte of 512
  // A carriage return with its high bit set (0x8D) also takes the line feed after it, yet goes out
  // unchanged itself. With linefeeds on, a lone LF goes out as CR LF, while a CR with no LF after
  // it gains none: "C\r" stays "C\r".
  struct Case {
    const char* what;
    std::string file;
    uint16_t add_linefeeds;
    std::string sent;
  } cases[] = {
      {"LF only", "A\n\nB\n", 0, "A\r \rB\r"},
      {"CR LF", "A\r\n\r\nB\r\n", 0, "A\r \rB\r"},
      {"CR only", "A\r\rB\r", 0, "A\r \rB\r"},
      {"mixed", "A\r\nB\nC\rD\n\r\nE", 0, "A\rB\rC\rD\r \rE"},
      {"LF at the very start", "\nA\n", 0, " \rA\r"},
      {"a high CR before LF", "A\x8d\nB\n", 0, "A\x8d" "B\r"},
      {"CR LF across 512-byte blocks", block + "\r\nB\n", 0, block + "\rB\r"},
      {"LF only, linefeeds on", "A\n\nB\n", 1, "A\r\n \r\nB\r\n"},
      {"CR LF, linefeeds on", "A\r\n\r\nB\r\n", 1, "A\r\n \r\nB\r\n"},
      {"mixed, linefeeds on", "A\r\nB\nC\r", 1, "A\r\nB\r\nC\r"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(ascii_mode({c.add_linefeeds, 0}));
    EchoingHost host(rig);
    write_file(fs::path(rig.drive_dir()) / "SEND.TXT", c.file);
    rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
    std::string end;
    rig.at(9.0, [&] { end = inside(rig, 1); });
    rig.boot(9.1);
    EXPECT_EQ(rig.peer().sent, c.sent) << c.what;
    EXPECT_EQ(end, "  Complete") << c.what;
  }
}

// A host file with a long name goes by its alias; a Unix file's lines
// arrive as lines.
TEST(TextUpload, AHostFileByItsAlias) {
  rig::Rig rig(ascii_mode());
  EchoingHost host(rig);
  // The alias takes the first six characters without the space, in capitals, then ~1. The file has
  // bare line feeds, so each must go out as a CR.
  write_file(fs::path(rig.drive_dir()) / "Unix notes.txt", "one\ntwo\n");
  rig.type(1.0, std::string(kEsc) + "tunixno~1.txt\r");
  std::string file_row;
  rig.at(4.0, [&] { file_row = inside(rig, 2); });
  rig.boot(4.1);
  EXPECT_EQ(rig.peer().sent, "one\rtwo\r");
  EXPECT_EQ(file_row, "  Text File: UNIXNO~1.TXT");
}

TEST(TextUpload, MissingFileSendsNothing) {
  rig::Rig rig(ascii_mode());
  rig.at(0.9, [&] { rig.peer().sent.clear(); });
  rig.type(1.0, std::string(kEsc) + "tnope.txt\r");
  std::string message;
  rig.at(2.5, [&] { message = inside(rig, 1); });
  rig.boot(2.6);
  EXPECT_EQ(message, "  Can't find NOPE.TXT");
  EXPECT_EQ(rig.peer().sent, "");
}

// The gap before each sent byte after the first.
std::vector<double> gaps(const std::vector<double>& times) {
  // n times give n - 1 gaps, and g[i] is the wait between byte i and byte i + 1, counted from 0.
  // Fewer than two times give an empty list.
  std::vector<double> g;
  for (size_t i = 1; i < times.size(); ++i) g.push_back(times[i] - times[i - 1]);
  return g;
}

TEST(TextUpload, WaitsShrinkWithTheEchoAndGrowWithout) {
  rig::Rig rig(ascii_mode());
  EchoingHost host(rig);
  write_file(fs::path(rig.drive_dir()) / "SEND.TXT", std::string(60, 'x'));
  rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
  // The host echoes the first 30 characters only.
  rig.peer().on_byte = [&](uint8_t b) {
    host.times.push_back(rig.now());
    // The time is stored first, so the size counts this byte: bytes 0 to 29 are echoed, and g[30]
    // is the first gap after a byte without echo.
    if (host.times.size() <= 30) rig.peer().say(std::string(1, char(b)));
  };
  rig.boot(30);
  ASSERT_EQ(rig.peer().sent, std::string(60, 'x'));
  const std::vector<double> g = gaps(host.times);
  // The first ten gaps are left out, since the wait is still shrinking from its starting value.
  for (int i = 10; i < 29; ++i) EXPECT_LT(g[i], 0.03) << "an echoed character waits little: " << i;
  // Without echo each character waits out char_wait and one more period;
  // char_wait grows by 10 ms a character back to 100 ms.
  EXPECT_LT(g[30], 0.12);
  for (int i = 50; i < 59; ++i) EXPECT_GT(g[i], 0.18) << i;
  // The 0.06 s of slack covers one 55 ms clock tick, by which neighbouring gaps can differ even
  // while the wait grows.
  for (int i = 31; i < 58; ++i) EXPECT_GT(g[i + 1], g[i] - 0.06) << "the waits do not shrink: " << i;
}

TEST(TextUpload, DigitKeysCapTheWait) {
  struct Case {
    char key;
    double min_gap, max_gap;  // after the key, without echo
  } cases[] = {{'1', 0.05, 0.12}, {'5', 0.13, 0.2}, {'0', 0.19, 0.26}};  // in 55 ms ticks
  for (const Case& c : cases) {
    rig::Rig rig(ascii_mode());
    EchoingHost host(rig);
    host.echoing = false;
    write_file(fs::path(rig.drive_dir()) / "SEND.TXT", std::string(80, 'x'));
    rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
    rig.type(3.0, std::string(1, c.key));
    rig.boot(30);
    ASSERT_EQ(rig.peer().sent, std::string(80, 'x')) << c.key;
    const std::vector<double> g = gaps(host.times);
    // These are the last nine of the 79 gaps, well after the key typed at 3.0 s, so the capped
    // wait has settled.
    for (int i = 70; i < 79; ++i) {
      EXPECT_GE(g[i], c.min_gap) << c.key << " " << i;
      EXPECT_LE(g[i], c.max_gap) << c.key << " " << i;
    }
  }
}

TEST(TextUpload, XoffHoldsTheUploadUntilTheNextByte) {
  rig::Rig rig(ascii_mode());
  std::vector<double> times;
  forget_start_up(rig, times);
  double xon_at = 0;
  rig.peer().on_byte = [&](uint8_t b) {
    times.push_back(rig.now());
    // Only the first CR brings the XOFF. Once xon_at is set, the second line's CR is echoed like
    // any other byte.
    if (b == '\r' && xon_at == 0) {
      rig.peer().say("\r\n\x13");
      xon_at = rig.now() + 2.0;
      rig.at(xon_at, [&] { rig.peer().say("\x11"); });
    } else {
      rig.peer().say(std::string(1, char(b)));
    }
  };
  write_file(fs::path(rig.drive_dir()) / "SEND.TXT", "one\r\ntwo\r\n");
  rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
  rig.boot(8);
  ASSERT_EQ(rig.peer().sent, "one\rtwo\r");
  // "one\r" takes times[0] to times[3], so times[4] belongs to the 't'. The ASSERT on the sent
  // text above guarantees that the index exists.
  EXPECT_GE(times[4], xon_at) << "'t' waits for the XON";
  EXPECT_LT(times[4], xon_at + 0.3);
}

TEST(TextUpload, StopQuestion) {
  struct Case {
    char answer;
    const char* end;
    bool all_sent;
  } cases[] = {{'n', "  Complete", true}, {'y', "  Aborted", false}};
  for (const Case& c : cases) {
    rig::Rig rig(ascii_mode());
    EchoingHost host(rig);
    host.echoing = false;  // 0.2 s a character: the question comes early
    write_file(fs::path(rig.drive_dir()) / "SEND.TXT", std::string(20, 'x'));
    rig.type(1.0, std::string(kEsc) + "tsend.txt\r");
    rig.type(3.0, kEsc);
    std::string question, file_row;
    size_t sent_at_question = 0;
    // Halfway between the ESC at 3.0 s and the answer at 4.0 s: the question is up, and the count
    // shows how far the upload had got.
    rig.at(3.5, [&] {
      question = inside(rig, 1);
      file_row = inside(rig, 2);
      sent_at_question = rig.peer().sent.size();
    });
    rig.type(4.0, std::string(1, c.answer));
    std::string end;
    rig.at(9.5, [&] { end = inside(rig, 1); });
    rig.boot(9.6);
    // inside() has already dropped column 0, so 35 spaces put the question at screen column 36.
    EXPECT_EQ(question, std::string(35, ' ') + "Stop sending text? [y,n]") << c.answer;
    EXPECT_EQ(file_row, "  File: SEND.TXT") << c.answer;
    EXPECT_EQ(end, c.end) << c.answer;
    if (c.all_sent) {
      // After 'n' the upload resumes where it paused, with no character lost or sent twice.
      EXPECT_EQ(rig.peer().sent, std::string(20, 'x'));
    } else {
      // The count was taken while the question stood, so equality also shows that nothing went out
      // between then and the 'y'.
      EXPECT_EQ(rig.peer().sent.size(), sent_at_question) << "nothing sent after the stop";
    }
  }
}

}  // namespace
