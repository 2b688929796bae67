// The text download against scripted hosts: the file holds the bytes as
// received, the writes go between XOFF and XON, the stop question, a full
// disk, and keys typed meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "disk_files.h"
#include "rig/rig.h"

namespace {

using namespace disk_files;
// Starts a download from the menu, lets the peer send text at set times and compares the finished
// file byte for byte with what was sent. Arriving bytes collect in memory and go to disk in blocks
// of 512, with XOFF before a write and XON after it. The rest is written when the user confirms
// the stop question, which holds the host in the same way. Boxes and file sizes are looked at
// through rig.at while the program runs, and rig.peer().sent is emptied just before the download
// so that it shows only this exchange.
constexpr char kEsc[] = "\x1b";

// Transfer mode 4 is ASCII, which makes the r command a text download. At 9600 bit/s a byte takes
// about 1 ms, the scale behind the times in these tests.
rig::RigOptions ascii_mode(uint16_t terminal_type = 2, uint16_t half_duplex = 0) {
  rig::RigOptions options;
  options.patches = {{patch_offset::baud_rate, 9600},
                     {patch_offset::transfer_mode, 4},
                     {patch_offset::terminal_type, terminal_type},
                     {patch_offset::half_duplex, half_duplex}};
  return options;
}

// Cuts off the box edges in columns 0 and 79 and the blanks at the end. In a blank row
// find_last_not_of gives npos, npos + 1 wraps to 0 and the result is empty.
std::string inside(const rig::Rig& rig, int r) {
  std::string text = rig.row(r).substr(1, 78);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Lines of 40 and an alphabet of 26 repeat together only after 520 bytes, so neighbouring blocks
// of 512 differ and a repeated or swapped block shows in the comparison.
std::string text_of(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s.push_back(i % 40 == 39 ? '\n' : char('a' + i % 26));
  return s;
}

// Starts a download into GOT.TXT at 1 s; the host's text follows at 3 s;
// ESC y at `stop_at` ends it.
void download(rig::Rig& rig, const std::string& text, double stop_at) {
  // Drops the NUL that com_open sent, so positions and counts in sent start with the download.
  rig.at(0.9, [&rig] { rig.peer().sent.clear(); });
  rig.type(1.0, std::string(kEsc) + "rgot.txt\r");
  rig.say(3.0, text);
  rig.type(stop_at, std::string(kEsc) + "y");
}

// The name is typed in small letters but the file is created in capitals.
fs::path got(const rig::Rig& rig) { return fs::path(rig.drive_dir()) / "GOT.TXT"; }

TEST(TextDownload, TheFileHoldsTheBytesAsReceived) {
  struct Case {
    const char* what;
    uint16_t terminal_type;
    std::string received;
    const char* on_screen;
  } cases[] = {
      {"VT102 sequences", 2, "\x1b[1mbold\x1b[0m plain\r\n", "bold plain"},
      {"a BEL in Monitor mode", 3, "ring\x07here\r\n", "ring"},
      {"bytes of every value", 0, [] {
         std::string all;
         for (int b = 0; b < 256; ++b) all.push_back(char(b));
         return all;
       }(), nullptr},
  };
  // The file must equal the input even where the terminal acts on escape sequences or shows
  // control codes differently. The row with every byte value has no on_screen text, because only
  // its file is compared.
  for (const Case& c : cases) {
    rig::Rig rig(ascii_mode(c.terminal_type));
    download(rig, c.received, 5.0);
    std::string end_rows[2];
    // The end box is read while the program runs, one second after the stop was confirmed.
    rig.at(6.0, [&] { for (int r = 1; r <= 2; ++r) end_rows[r - 1] = inside(rig, r); });
    rig.boot(6.1);
    EXPECT_EQ(read_file(got(rig)), c.received) << c.what;
    EXPECT_EQ(end_rows[0], "  Stopped saving text") << c.what;
    EXPECT_EQ(end_rows[1], "  File: GOT.TXT") << c.what;
    if (c.on_screen) {
      EXPECT_TRUE(rig.screen_shows(c.on_screen)) << c.what;
    }
  }
}

TEST(TextDownload, MonitorModeShowsTheBelRenderedAndSavesTheByte) {
  rig::Rig rig(ascii_mode(3));
  download(rig, "ring\x07here", 5.0);
  rig.boot(6.1);
  EXPECT_EQ(read_file(got(rig)), "ring\x07here");
  // Finding ringhere would mean that the BEL had left no mark on the screen.
  EXPECT_FALSE(rig.screen_shows("ringhere"));
  EXPECT_TRUE(rig.screen_shows("ring")) << "the BEL stands between, in its rendering";
}

TEST(TextDownload, FullBuffersAreWrittenBetweenXoffAndXon) {
  rig::Rig rig(ascii_mode());
  const std::string text = text_of(1000);  // 1.04 s at 9,600 bit/s
  download(rig, text, 6.0);
  uintmax_t size_before_stop = 0;
  std::string sent_before_stop;
  rig.at(5.5, [&] {
    // At 5.5 s all 1000 bytes are in but the stop is not yet typed, so only the one full block may
    // be on disk.
    size_before_stop = fs::file_size(got(rig));
    sent_before_stop = rig.peer().sent;
  });
  rig.boot(7.0);
  EXPECT_EQ(size_before_stop, 512u);
  EXPECT_EQ(sent_before_stop, "\x13\x11") << "one write, bracketed";
  EXPECT_EQ(read_file(got(rig)), text) << "the other 488 bytes at the stop";
}

TEST(TextDownload, XoffHoldsAHostThatHonoursIt) {
  rig::Rig rig(ascii_mode());
  rig.peer().honours_xon_xoff = true;
  const std::string text = text_of(5000);
  download(rig, text, 12.0);
  rig.boot(13.0);
  const std::string& sent = rig.peer().sent;
  // 5000 bytes hold nine full blocks, 4608 bytes, and the last 392 are written at the stop. Nine
  // pairs and the pair of the question make 20 bytes.
  EXPECT_EQ(sent.size(), 20u);  // nine writes of 512, and the stop question
  for (size_t i = 0; i + 1 < sent.size(); i += 2) EXPECT_EQ(sent.substr(i, 2), "\x13\x11") << i;
  EXPECT_EQ(read_file(got(rig)), text);
}

TEST(TextDownload, AnsweringNoGoesOnWithoutLosingBytes) {
  rig::Rig rig(ascii_mode());
  const std::string text = text_of(3000);  // 3 s of text from 3 s on
  rig.at(0.9, [&] { rig.peer().sent.clear(); });
  rig.type(1.0, std::string(kEsc) + "rgot.txt\r");
  rig.say(3.0, text);
  // Esc comes in the middle of the text. The answer follows a second later, time enough for about
  // 960 bytes at this speed.
  rig.type(3.5, kEsc);
  std::string question;
  rig.at(4.0, [&] { question = inside(rig, 1); });
  rig.type(4.5, "n");
  rig.type(8.0, std::string(kEsc) + "y");
  rig.boot(9.0);
  // The 35 blanks follow the box edge in column 0, so the question starts in screen column 36.
  EXPECT_EQ(question, std::string(35, ' ') + "Stop saving text? [y,n]");
  EXPECT_EQ(read_file(got(rig)), text);
  EXPECT_EQ(rig.peer().sent.substr(0, 2), "\x13\x11") << "the host is asked to pause meanwhile";
}

TEST(TextDownload, AHostThatIgnoresXoffDuringTheQuestionLosesTextWithAMessage) {
  struct Case {
    bool honours_xoff;
    const char* end;
  } cases[] = {{true, "  Stopped saving text"}, {false, "  Stopped saving text, some text was lost"}};
  for (const Case& c : cases) {
    // 4,000 bytes of memory leave a receive ring of 400 bytes, less than
    // the second the question waits.
    rig::RigOptions options = ascii_mode();
    options.memory_bytes = 4000;
    rig::Rig rig(options);
    rig.peer().honours_xon_xoff = c.honours_xoff;
    const std::string text = text_of(4000);
    rig.at(0.9, [&] { rig.peer().sent.clear(); });
    rig.type(1.0, std::string(kEsc) + "rgot.txt\r");
    rig.say(3.0, text);
    rig.type(3.5, kEsc);
    rig.type(4.5, "n");
    // 4000 bytes take about 4.2 s from 3 s on, and the question can hold them up by another
    // second, so the text has ended before this stop.
    rig.type(9.0, std::string(kEsc) + "y");
    std::string end;
    rig.at(9.5, [&] { end = inside(rig, 1); });
    rig.boot(9.6);
    EXPECT_EQ(end, c.end) << c.honours_xoff;
    // Works both ways: the file must be complete when the host pauses and must differ when it does
    // not.
    EXPECT_EQ(read_file(got(rig)) == text, c.honours_xoff) << c.honours_xoff;
  }
}

TEST(TextDownload, TypedKeysReachTheHostButNotTheFile) {
  for (uint16_t half_duplex : {0, 1}) {
    rig::Rig rig(ascii_mode(2, half_duplex));
    rig.at(0.9, [&] { rig.peer().sent.clear(); });
    rig.type(1.0, std::string(kEsc) + "rgot.txt\r");
    // The blank at the end lets typed keys follow on the same row, which the screen check below
    // relies on.
    rig.say(3.0, "from host ");
    rig.type(4.0, "typed");
    rig.type(5.0, std::string(kEsc) + "y");
    rig.boot(6.0);
    EXPECT_EQ(rig.peer().sent, "typed\x13\x11") << half_duplex << ": then the stop question";
    EXPECT_EQ(read_file(got(rig)), "from host ") << half_duplex;
    // Half duplex echoes the keys next to the host's text, yet the file stays the same, so the
    // echo must not pass through the saving path.
    EXPECT_EQ(rig.screen_shows("from host typed"), half_duplex == 1) << half_duplex;
  }
}

TEST(TextDownload, FullDiskEndsItAndKeepsWhatWasWritten) {
  rig::RigOptions options = ascii_mode();
  // 4096 bytes are less than the 6000 sent, so the disk fills while text is still arriving.
  options.drive_size_bytes = 4096;
  rig::Rig rig(options);
  const std::string text = text_of(6000);
  rig.at(0.9, [&] { rig.peer().sent.clear(); });
  rig.type(1.0, std::string(kEsc) + "rgot.txt\r");
  rig.say(3.0, text);
  // The host goes on talking, which takes the box down soon after.
  std::string end_rows[2];
  // Looks every 20 ms and keeps only the first sighting, since end_rows[0] is no longer empty
  // after it. Both rows are copied at the same moment, before the box can go.
  for (double t = 3.0; t < 10.0; t += 0.02) {
    rig.at(t, [&] {
      if (end_rows[0].empty() && inside(rig, 1) == "  Disk full, text lost") {
        for (int r = 1; r <= 2; ++r) end_rows[r - 1] = inside(rig, r);
      }
    });
  }
  rig.boot(10.1);
  EXPECT_EQ(end_rows[0], "  Disk full, text lost");
  EXPECT_EQ(end_rows[1], "  File: GOT.TXT");
  const std::string saved = read_file(got(rig));
  // Up to one block of 512 may be missing from a full disk, so the file has to be between 3584 and
  // 4096 bytes long.
  EXPECT_GE(saved.size(), 4096u - 512u);
  EXPECT_LE(saved.size(), 4096u);
  EXPECT_EQ(saved, text.substr(0, saved.size())) << "what was written stays";
}

TEST(TextDownload, FileThatCannotBeCreated) {
  rig::Rig rig(ascii_mode());
  // DOS reserves the question mark as a wildcard, so no file can have this name. The message
  // repeats the name in capitals, as it would have been created.
  rig.type(1.0, std::string(kEsc) + "rbad?name.txt\r");
  std::string message;
  rig.at(3.0, [&] { message = inside(rig, 1); });
  rig.boot(3.1);
  EXPECT_EQ(message, "  Can't create file BAD?NAME.TXT");
}

}  // namespace
