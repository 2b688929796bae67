// Type, delete and rename against real files on the rig's drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk_files.h"
#include "rig/rig.h"

namespace {

using namespace disk_files;
// Types the commands into a rig and checks what the screen shows and, for delete and rename, which
// files remain on its drive. A test puts any files it needs in the drive directory, schedules keys
// with type and screen captures with at, and then lets boot run to just past the last capture. The
// captures write to local variables by reference, so these must outlive boot, and the checks on
// them come after it.
constexpr char kEsc[] = "\x1b";

// The text inside the frame of row r: columns 1 to 78, trailing blanks gone.
std::string inside(const rig::Rig& rig, int r) {
  std::string text = rig.row(r).substr(1, 78);
  // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Screen rows 3 to 15 of the type window, from column 3.
std::vector<std::string> typed_rows(const rig::Rig& rig) {
  // Blank rows are dropped only from the end, so a blank line inside a file keeps its place, but
  // one that ends a file looks like an unused row.
  std::vector<std::string> rows;
  for (int r = 3; r <= 15; ++r) {
    std::string text = rig.row(r).substr(3, 76);
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(DiskType, LinesAreShownAsAUserReadsThem) {
  const std::string long_line = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s.push_back(char('!' + i % 90));
    return s;
  }();
  // Of the 200-character line, characters 76 to 130 are not shown and the 69 from 131 on start a
  // new row. Tabs go to multiples of 8: after 75 letters the next stop is 80, past the 76 columns
  // that show, so the b does not appear. The top bit is dropped, which turns 0xC1 into 0x41, an A.
  // SUB does not end the file, since the c after it is still shown.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
  } cases[] = {
      {"CR LF ends", "one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "", "four"}},
      {"LF ends, as a Unix file has them", "one\ntwo\n\nfour\n", {"one", "two", "", "four"}},
      {"a last line without a line feed", "one\ntwo", {"one", "two"}},
      {"a 200-character line", long_line + "\r\nnext\r\n",
       {long_line.substr(0, 76), long_line.substr(131, 69), "next"}},
      {"tabs", "\tx\r\nab\tc\r\n", {"        x", "ab      c"}},
      {"control characters and SUB", "a\x01" "b\x1a\x7f" "c\x1a", {"abc"}},
      {"high bits", "\xc1\xe2", {"Ab"}},
      {"a tab near the limit", std::string(75, 'a') + "\tb\r\n", {std::string(75, 'a')}},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    write_file(fs::path(rig.drive_dir()) / "view.txt", c.file);
    rig.type(1.0, std::string(kEsc) + "wview.txt\r");
    std::vector<std::string> rows;
    std::string right_edge, prompt;
    rig.at(3.0, [&] {
      rows = typed_rows(rig);
      prompt = inside(rig, 1);
      for (int r = 3; r <= 15; ++r) right_edge += rig.row(r)[79];
    });
    rig.boot(3.1);
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(prompt, "  Type ESCape to continue:") << c.what;
    EXPECT_EQ(right_edge, std::string(13, '\xba')) << c.what << ": the frame stays whole";
  }
}

TEST(DiskType, LongFileScrollsAndKeysPauseOrStop) {
  std::string file;
  std::vector<std::string> last_13;
  for (int i = 1; i <= 30; ++i) {
    file += "line " + std::to_string(i) + "\r\n";
    if (i >= 18) last_13.push_back("line " + std::to_string(i));
  }
  const std::string kContinue = "  Type ESCape to continue:";
  struct Case {
    const char* keys_with_return;  // typed at once with the Return of the name
    std::vector<std::string> rows;
    std::string prompt;
  } cases[] = {
      {"", last_13, kContinue},
      {kEsc, {}, kContinue},
      {" ", {}, "  *Pause*"},
      {" \x1b", {}, kContinue},
      {" x", last_13, kContinue},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    write_file(fs::path(rig.drive_dir()) / "long.txt", file);
    rig.type(1.0, std::string(kEsc) + "wlong.txt");
    rig.type(2.5, std::string("\r") + c.keys_with_return, 0);
    std::vector<std::string> rows;
    std::string prompt;
    rig.at(3.5, [&] {
      rows = typed_rows(rig);
      prompt = inside(rig, 1);
    });
    rig.boot(3.6);
    EXPECT_EQ(rows, c.rows) << "keys: " << c.keys_with_return;
    EXPECT_EQ(prompt, c.prompt) << "keys: " << c.keys_with_return;
  }
}

TEST(DiskType, MissingFileSaysSoInTheWindow) {
  rig::Rig rig;
  rig.type(1.0, std::string(kEsc) + "wnope.txt\r");
  std::string message;
  rig.at(2.5, [&] { message = rig.row(6).substr(25, 20); });
  rig.type(3.0, kEsc);
  std::string row6_after;
  rig.at(3.5, [&] { row6_after = rig.row(6); });
  rig.boot(3.6);
  EXPECT_EQ(message, "Can't find NOPE.TXT ");
  EXPECT_EQ(row6_after, rig.copy_row(6));
}

TEST(DiskDelete, MatchesAreDeletedAndCounted) {
  // A single deleted file is reported by the answer as typed, even a pattern; several are counted,
  // with the answers in parentheses. A read-only file is passed over and left out of the total, so
  // with B.BAK protected *.BAK reports just the 100 bytes of A.BAK. A comma separates answers:
  // a.bak,keep.txt makes 100 + 4 = 104 bytes.
  struct Case {
    const char* answer;
    std::vector<std::string> read_only;
    const char* message;
    std::vector<std::string> left;
  } cases[] = {
      {"*.BAK", {}, "Deleted 2 files (*.BAK), total of 300 bytes", {"KEEP.TXT", "SUB"}},
      {"a.bak", {}, "Deleted a.bak, 100 bytes", {"B.BAK", "KEEP.TXT", "SUB"}},
      {"*.BAK", {"B.BAK"}, "Deleted *.BAK, 100 bytes", {"B.BAK", "KEEP.TXT", "SUB"}},
      {"b.bak", {"B.BAK"}, "No file(s) matching b.bak found", {"A.BAK", "B.BAK", "KEEP.TXT", "SUB"}},
      {"*.OLD", {}, "No file(s) matching *.OLD found", {"A.BAK", "B.BAK", "KEEP.TXT", "SUB"}},
      {"sub\\*.*", {}, "Deleted sub\\*.*, 5 bytes", {"A.BAK", "B.BAK", "KEEP.TXT", "SUB"}},
      {"a.bak,keep.txt", {}, "Deleted 2 files (a.bak keep.txt), total of 104 bytes", {"B.BAK", "SUB"}},
      {"sub", {}, "No file(s) matching sub found", {"A.BAK", "B.BAK", "KEEP.TXT", "SUB"}},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    const fs::path dir = rig.drive_dir();
    write_file(dir / "A.BAK", std::string(100, 'a'));
    write_file(dir / "B.BAK", std::string(200, 'b'));
    write_file(dir / "KEEP.TXT", "keep");
    write_file(dir / "SUB" / "IN.BAK", "inner");
    for (const std::string& name : c.read_only) make_read_only(dir / name);
    rig.type(1.0, std::string(kEsc) + "k" + c.answer + "\r");
    std::string message;
    rig.at(3.5, [&] { message = inside(rig, 1); });
    rig.boot(3.6);
    EXPECT_EQ(message, std::string("  ") + c.message) << c.answer;
    std::vector<std::string> left;
    // The iterator gives names in no fixed order, hence the sort. It does not go into SUB, so the
    // loss of IN.BAK shows only in the message.
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.answer;
  }
}

TEST(DiskDelete, EscapeTypedMeanwhileStopsBetweenFiles) {
  rig::Rig rig;
  const fs::path dir = rig.drive_dir();
  for (const char* name : {"A.BAK", "B.BAK"}) write_file(dir / name, "x");
  rig.type(1.0, std::string(kEsc) + "k*.bak");
  // The Escape comes along with the Return and is waiting when the command starts, so neither file
  // is deleted and the message is the one for no matches.
  rig.type(2.0, "\r\x1b", 0);
  std::string message;
  rig.at(2.5, [&] { message = inside(rig, 1); });
  rig.boot(2.6);
  EXPECT_EQ(message, "  No file(s) matching *.bak found");
  EXPECT_TRUE(fs::exists(dir / "A.BAK"));
  EXPECT_TRUE(fs::exists(dir / "B.BAK"));
}

TEST(DiskRename, OneOrTwoAnswers) {
  // A target in SUB moves the file there, so neither of its names is left in the top directory. An
  // existing target, a missing source and a target on a: are refused, and the drive stays as it
  // was.
  struct Case {
    std::vector<std::string> answers;
    const char* message;
    std::vector<std::string> left;
  } cases[] = {
      {{"old.txt new.txt"}, "old.txt now named new.txt", {"NEW.TXT", "OTHER.TXT", "SUB"}},
      {{"old.txt", "new.txt"}, "old.txt now named new.txt", {"NEW.TXT", "OTHER.TXT", "SUB"}},
      {{"old.txt sub\\moved.txt"}, "old.txt now named sub\\moved.txt", {"OTHER.TXT", "SUB"}},
      {{"old.txt other.txt"}, "Cannot rename old.txt to other.txt", {"OLD.TXT", "OTHER.TXT", "SUB"}},
      {{"gone.txt new.txt"}, "Cannot rename gone.txt to new.txt", {"OLD.TXT", "OTHER.TXT", "SUB"}},
      {{"old.txt a:new.txt"}, "Cannot rename old.txt to a:new.txt", {"OLD.TXT", "OTHER.TXT", "SUB"}},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    const fs::path dir = rig.drive_dir();
    write_file(dir / "OLD.TXT", "old");
    write_file(dir / "OTHER.TXT", "other");
    fs::create_directory(dir / "SUB");
    rig.type(1.0, std::string(kEsc) + "u" + c.answers[0] + "\r");
    std::string second_prompt;
    if (c.answers.size() == 2) {
      rig.at(2.8, [&] { second_prompt = inside(rig, 1); });
      rig.type(3.0, c.answers[1] + "\r");
    }
    std::string message;
    uint64_t bells = 0;
    rig.at(4.5, [&] {
      message = inside(rig, 1);
      bells = rig.machine().screen().bells();
    });
    rig.boot(4.6);
    if (c.answers.size() == 2) {
      EXPECT_EQ(second_prompt, "  Rename old.txt to:");
    }
    EXPECT_EQ(message, std::string("  ") + c.message);
    // With position 0, rfind can match only at the start, so this tests for a prefix. A refusal
    // rings the bell once, a success not at all.
    const bool refused = std::string(c.message).rfind("Cannot", 0) == 0;
    EXPECT_EQ(bells, refused ? 1u : 0u) << c.message;
    // Where char is signed, 0xBA reads as -70 and would not equal 186 without the cast.
    EXPECT_EQ(uint8_t(rig.row(1)[79]), 0xBA) << "the frame's right edge is back";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.message;
    if (c.left[0] == "NEW.TXT") {
      EXPECT_EQ(read_file(dir / "NEW.TXT"), "old");
    }
  }
}

TEST(DiskRename, EmptySecondAnswerEndsAndTheTopRowsComeBack) {
  rig::Rig rig;
  write_file(fs::path(rig.drive_dir()) / "OLD.TXT", "old");
  // Fills rows 0 to 2 with known text before the command covers them, then moves the cursor down
  // out of their way.
  rig.say(0.5, "\x1b[H" "row zero\r\nrow one\r\nrow two\x1b[25;1H");
  rig.type(1.0, std::string(kEsc) + "uold.txt\r");
  rig.type(2.5, "\r");
  std::string rows[3];
  rig.at(3.5, [&] { for (int r = 0; r < 3; ++r) rows[r] = rig.row(r); });
  rig.boot(3.6);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(rows[r], rig.copy_row(r)) << "row " << r;
  EXPECT_TRUE(fs::exists(fs::path(rig.drive_dir()) / "OLD.TXT"));
}

}  // namespace
