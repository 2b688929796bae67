// The directory listing against real files on the rig's drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "disk/disk_commands.h"
#include "disk_files.h"
#include "machine/machine.h"
#include "rig/rig.h"

namespace {

using namespace disk_files;
// Checks the directory listing through the screen: the entries from row 3 on, the totals in row 2
// and the prompt in row 1. Most tests patch in a line speed, because the transfer times shown
// depend on it, then make files, type Escape and y with an answer, and capture rows while boot
// runs. The last test calls the date and time routine directly.
constexpr char kEsc[] = "\x1b";

rig::RigOptions at_rate(uint16_t rate) {
  rig::RigOptions options;
  options.patches = {{patch_offset::baud_rate, rate}};
  return options;
}

// The text inside the frame of row r: columns 1 to 78, trailing blanks gone.
std::string inside(const rig::Rig& rig, int r) {
  std::string text = rig.row(r).substr(1, 78);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The total time is not the sum of the rows: they show 1 + 136 = 137 seconds, the total 136. The
// directory counts as one of the 3 files but adds no bytes. Five minutes past noon is shown as
// 12:05a.
TEST(DiskList, RowsDatesTotalsAndEstimates) {
  rig::Rig rig(at_rate(1200));
  const fs::path c = rig.drive_dir();
  write_file(c / "report.txt", std::string(12000, 'r'));
  set_local_mtime(c / "report.txt", 1985, 11, 5, 15, 30);
  write_file(c / "empty.dat", "");
  set_local_mtime(c / "empty.dat", 1980, 1, 1, 12, 5);
  fs::create_directory(c / "sub");
  write_file(c / "sub" / "inner.c", "x");
  rig.type(1.0, std::string(kEsc) + "y\r");
  std::string rows[17];
  rig.at(3.0, [&] { for (int r = 0; r < 17; ++r) rows[r] = inside(rig, r); });
  rig.boot(3.1);
  EXPECT_EQ(rows[1], "  Type ESCape to continue:");
  // 12,000 bytes at 120 characters a second: 100 s, plus 5 %, plus 31
  // turnarounds of 3 blocks: 136 s.
  EXPECT_EQ(rows[2], "      2 minutes 16 seconds for 3 files, 12000 bytes at 1200 baud");
  EXPECT_EQ(rows[3], "   empty.dat            0  1 Jan 80, 12:05a   00:01");
  EXPECT_EQ(rows[4], "   report.txt       12000  5 Nov 85, 03:30p   02:16");
  EXPECT_EQ(rows[5], "   SUB            <Directory>");
  EXPECT_EQ(rows[6], "");
}

TEST(DiskList, AnswersChooseTheEntries) {
  struct Case {
    const char* answer;
    std::vector<std::string> shown;  // the names of rows 3 on, or the message of row 9
  } cases[] = {
      {"sub\r", {".", "..", "inner.c"}},
      {"sub\\\r", {".", "..", "inner.c"}},
      {"*.c sub\\*.c\r", {"top.c", "inner.c"}},
      {"nope.*\r", {"No files matching 'nope.*'"}},
      {"nodir\\x\r", {"No files matching 'nodir\\x'"}},
  };
  for (const Case& c : cases) {
    rig::Rig rig(at_rate(9600));
    write_file(fs::path(rig.drive_dir()) / "sub" / "inner.c", "x");
    write_file(fs::path(rig.drive_dir()) / "top.c", "x");
    rig.type(1.0, std::string(kEsc) + "y" + c.answer);
    std::vector<std::string> shown;
    rig.at(3.0, [&] {
      const std::string message = inside(rig, 9);
      // Row 9 is looked at first because a failed search puts its message there. A listing reaches
      // that row only with its seventh entry, and these cases have three at most.
      if (!message.empty()) {
        shown.push_back(message.substr(message.find_first_not_of(' ')));
        return;
      }
      for (int r = 3; r <= 15 && !inside(rig, r).empty(); ++r) {
        const std::string text = inside(rig, r).substr(3);
        shown.push_back(text.substr(0, text.find(' ')));
      }
    });
    rig.boot(3.1);
    EXPECT_EQ(shown, c.shown) << c.answer;
  }
}

// Host files whose names are not 8.3 are listed, and typed, by their
// short aliases.
TEST(DiskList, LongHostNamesShowByTheirAliases) {
  rig::Rig rig(at_rate(9600));
  const fs::path c = rig.drive_dir();
  // Aliases drop the blank and keep six characters before ~1, so My File.txt becomes myfile~1.txt.
  // Directories are listed in capitals.
  write_file(c / "longfilename.txt", "the long-named file\n");
  write_file(c / "My File.txt", "x");
  fs::create_directory(c / "My Documents");
  rig.type(1.0, std::string(kEsc) + "y\r");
  std::vector<std::string> listed;
  rig.at(3.0, [&] {
    for (int r = 3; r <= 15 && !inside(rig, r).empty(); ++r) {
      const std::string text = inside(rig, r).substr(3);
      listed.push_back(text.substr(0, text.find(' ')));
    }
  });
  // Closes the listing, so that the next Escape and w start a new command.
  rig.type(3.5, kEsc);
  rig.type(4.0, std::string(kEsc) + "wlongfi~1.txt\r");
  std::string typed;
  rig.at(6.0, [&] { typed = inside(rig, 3); });
  rig.boot(6.1);
  EXPECT_EQ(listed, (std::vector<std::string>{"longfi~1.txt", "MYDOCU~1", "myfile~1.txt"}));
  EXPECT_EQ(typed, "  the long-named file");
}

// f01.txt to f99.txt.
std::string numbered(int i) { return "f" + std::to_string(i / 10) + std::to_string(i % 10) + ".txt"; }

TEST(DiskList, TwentyEntriesScrollAndTheLastThirteenStay) {
  rig::Rig rig(at_rate(9600));
  // File i holds i bytes, so the total is 1 + 2 + ... + 20 = 210. After scrolling, rows 3 to 15
  // hold files 8 to 20, which is row number plus 5.
  for (int i = 1; i <= 20; ++i) write_file(fs::path(rig.drive_dir()) / numbered(i), std::string(size_t(i), 'x'));
  rig.type(1.0, std::string(kEsc) + "y\r");
  std::string rows[17];
  rig.at(3.0, [&] { for (int r = 0; r < 17; ++r) rows[r] = inside(rig, r); });
  rig.boot(3.1);
  for (int r = 3; r <= 15; ++r) EXPECT_EQ(rows[r].substr(3, 7), numbered(r + 5)) << "row " << r;
  EXPECT_NE(rows[2].find("for 20 files, 210 bytes"), std::string::npos) << rows[2];
  EXPECT_EQ(uint8_t(rig.row(16)[0]), 0xC8) << "the frame's bottom edge is where it was";
}

// The waiting space takes effect after the first entry, so row 4 is still blank and the totals
// cover one file of 3 bytes. The first Escape ends the listing but leaves the window up; the
// second takes it down. Each capture falls between two of these keys.
TEST(DiskList, SpacePausesAndEscapeStopsWithTheTotalsSoFar) {
  rig::Rig rig(at_rate(9600));
  for (int i = 1; i <= 5; ++i) write_file(fs::path(rig.drive_dir()) / ("f" + std::to_string(i)), "abc");
  rig.type(1.0, std::string(kEsc) + "y");
  rig.type(1.5, "\r ", 0);  // the space waits in the keyboard buffer
  std::string paused_prompt, paused_row4;
  rig.at(2.5, [&] {
    paused_prompt = inside(rig, 1);
    paused_row4 = inside(rig, 4);
  });
  rig.type(3.0, kEsc);
  std::string totals, prompt_after;
  rig.at(3.5, [&] {
    totals = inside(rig, 2);
    prompt_after = inside(rig, 1);
  });
  rig.type(4.0, kEsc);
  std::string row3_after;
  rig.at(4.5, [&] { row3_after = rig.row(3); });
  rig.boot(4.6);
  EXPECT_EQ(paused_prompt, "  *Pause*");
  EXPECT_EQ(paused_row4, "");
  EXPECT_NE(totals.find("for 1 files, 3 bytes at 9600 baud"), std::string::npos) << totals;
  EXPECT_EQ(prompt_after, "  Type ESCape to continue:");
  EXPECT_EQ(row3_after, rig.copy_row(3)) << "the window is taken down";
}

// The estimate is 100,000 + 5,000 + 7,812 = 112,812 seconds, or 1880:12. That is more than 16 bits
// can hold: a count wrapping at 65,536 would leave 47,276 seconds and show 787:56.
TEST(DiskList, EstimatesPastEighteenHoursDoNotStartAgain) {
  rig::Rig rig(at_rate(300));
  write_file(fs::path(rig.drive_dir()) / "big.dat", "");
  // Sets the size without writing the contents; the file must exist first, hence the empty write.
  fs::resize_file(fs::path(rig.drive_dir()) / "big.dat", 3000000);
  rig.type(1.0, std::string(kEsc) + "y\r");
  std::string totals, row;
  rig.at(3.0, [&] {
    totals = inside(rig, 2);
    row = inside(rig, 3);
  });
  rig.boot(3.1);
  // 100,000 s at 30 characters a second, plus 5 %, plus 7,812 turnarounds.
  EXPECT_EQ(totals, "      1880 minutes 12 seconds for 1 files, 3000000 bytes at 300 baud");
  EXPECT_EQ(row.substr(row.size() - 7), "1880:12") << row;
}

// The year field counts from 1980 and is shown as years since 1900, so 21 gives 101. Months 0, 13
// and 15 have no name and show Eh?. Hour 13 becomes 01 with a p, while hours 0 and 12 are shown
// unchanged with an a.
TEST(DiskList, DatesAndTimesOfPackedFields) {
  struct Case {
    uint16_t date, time;
    const char* shown;
  } cases[] = {
      {(5 << 9) | (11 << 5) | 5, (0 << 11) | (0 << 5), " 5 Nov 85, 00:00a"},   // midnight
      {(5 << 9) | (11 << 5) | 5, (12 << 11) | (0 << 5), " 5 Nov 85, 12:00a"},  // noon
      {(5 << 9) | (11 << 5) | 5, (13 << 11) | (7 << 5), " 5 Nov 85, 01:07p"},
      {(21 << 9) | (2 << 5) | 28, (23 << 11) | (59 << 5), "28 Feb 101, 11:59p"},
      {(0 << 9) | (0 << 5) | 0, 0, " 0 Eh? 80, 00:00a"},
      {(6 << 9) | (13 << 5) | 1, 0, " 1 Eh? 86, 00:00a"},
      {(6 << 9) | (15 << 5) | 1, 0, " 1 Eh? 86, 00:00a"},
      {(70 << 9) | (6 << 5) | 30, (9 << 11) | (1 << 5), "30 Jun 150, 09:01a"},  // 2050
      {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5), "31 Dec 207, 11:59p"},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    rig.run([&] {
      scr_goto(10, 0);
      show_date_time(c.date, c.time);
    });
    // Compares only as many characters as the expected text has, so whatever follows it in the row
    // is not checked.
    EXPECT_EQ(rig.row(10).substr(0, std::string(c.shown).size()), c.shown);
  }
}

}  // namespace
