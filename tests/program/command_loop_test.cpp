// The command loop: the prompt, the menu after two seconds, the dispatch,
// the small commands and the repaint afterwards.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "rig/rig.h"

namespace {

constexpr char kEsc[] = "\x1b";

// A line of host text on each of rows 0 to 5, so that every repaint can be
// checked against what was there.
void fill_top_rows(rig::Rig& rig, double t) {
  // The closing sequence parks the cursor on the bottom row, away from the lines that the checks
  // read.
  rig.say(t, "\x1b[H" "row zero\r\nrow one\r\nrow two\r\nrow three\r\nrow four\r\nrow five\x1b[25;1H");
}

// Every row the console shows equals what a repaint from the copy gives.
void expect_screen_equals_copy(const rig::Rig& rig, int first, int last) {
  // Both bounds are inclusive, so 0 to 24 covers the whole 25-row screen.
  for (int r = first; r <= last; ++r) {
    std::string shown = rig.row(r), copy = rig.copy_row(r);
    if (r == 24) shown[79] = copy[79];  // the repaint never writes the bottom-right cell
    EXPECT_EQ(shown, copy) << "row " << r;
  }
}

// Looks for one heading of the menu anywhere on the screen, so it holds for the menu as a whole
// and not for its place.
bool menu_shown(const rig::Rig& rig) { return rig.screen_shows("FILE TRANSFER"); }

TEST(CommandLoop, MenuIsDrawnOnlyAfterTwoSeconds) {
  rig::Rig rig;
  rig.type(1.0, kEsc);
  // Each flag starts at the opposite of what is expected, so a callback that did not run fails the
  // test. ESC at 1.0 s makes the menu due at 3.0 s, between the two looks.
  bool at_2_9 = true, at_3_3 = false;
  rig.at(2.9, [&] { at_2_9 = menu_shown(rig); });
  rig.at(3.3, [&] { at_3_3 = menu_shown(rig); });
  rig.boot(3.5);
  EXPECT_FALSE(at_2_9);
  EXPECT_TRUE(at_3_3);
  EXPECT_EQ(rig.row(1).substr(3, 9), "Command: ");
  EXPECT_TRUE(rig.screen_shows("? ... List Corvane Status"));
  EXPECT_TRUE(rig.screen_shows("          Corvane - Dunmore  5 November 1985  Version 3.4"));
  // 0xC8 is the lower-left corner of a double-line box in the PC character set.
  EXPECT_EQ(uint8_t(rig.row(20)[0]), 0xC8);  // the menu box ends on row 20
}

TEST(CommandLoop, CommandTypedWithinTwoSecondsNeverShowsTheMenu) {
  rig::Rig rig;
  rig.type(1.0, std::string(kEsc) + "b");
  bool ever_shown = false;
  // Looks every tenth of a second until after the 3.0 s at which the menu would have been due, so
  // a menu that came and went would be caught too.
  for (double t = 1.0; t < 5.0; t += 0.1) rig.at(t, [&] { ever_shown = ever_shown || menu_shown(rig); });
  rig.boot(5);
  EXPECT_FALSE(ever_shown);
  EXPECT_TRUE(rig.screen_shows("300 baud   300, 1200, 2400, 9600, CR] "));
}

TEST(CommandLoop, RefusedKeyBeepsAndDrawsTheMenuAtTheNextTick) {
  rig::Rig rig;
  rig.type(1.0, std::string(kEsc) + "z");
  uint64_t bells_before = 0;
  // Without the refused key the menu would not be due until 3.0 s, so seeing it at 1.25 s shows
  // that the refusal brought it forward.
  bool at_1_1 = true, at_1_25 = false;
  // The count is taken after start-up, so the later comparison sees only the beep for the refused
  // key.
  rig.at(1.05, [&] { bells_before = rig.machine().screen().bells(); });
  rig.at(1.1, [&] { at_1_1 = menu_shown(rig); });
  rig.at(1.25, [&] { at_1_25 = menu_shown(rig); });
  rig.boot(1.3);
  EXPECT_FALSE(at_1_1);
  EXPECT_TRUE(at_1_25);
  EXPECT_EQ(rig.machine().screen().bells(), bells_before + 1);
  EXPECT_EQ(rig.row(1).substr(3, 9), "Command: ");
}

TEST(CommandLoop, FunctionKeyIsNoCommand) {
  rig::Rig rig;
  rig.type(1.0, kEsc);
  // A function key arrives with character 0 and only a scan code, here 0x3B for F1. The menu at
  // 1.35 s, well before its two seconds are up, shows the key was refused.
  rig.key(1.2, 0, 0x3B);
  bool at_1_3 = false;
  rig.at(1.35, [&] { at_1_3 = menu_shown(rig); });
  rig.boot(1.4);
  EXPECT_TRUE(at_1_3);
}

TEST(CommandLoop, ReturnAloneRepaintsTheCoveredRows) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  fill_top_rows(rig, 0.5);
  // Return follows at once, before the menu is due, so only the command prompt's rows have to be
  // put back.
  rig.type(1.5, std::string(kEsc) + "\r");
  rig.boot(2.5);
  EXPECT_EQ(rig.row_trimmed(0), "row zero");
  EXPECT_EQ(rig.row_trimmed(3), "row three");
  expect_screen_equals_copy(rig, 0, 24);
}

TEST(CommandLoop, RepaintAfterTheMenuCoversRowsToTwentyTwo) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  rig.say(0.5, "\x1b[H");
  // Twenty-four lines fill rows 0 to 23 and leave the cursor on row 24. Nothing scrolls, so the
  // text numbered r stays on row r.
  for (int r = 0; r < 24; ++r) rig.say(0.5, "text of row " + std::to_string(r) + "\r\n");
  rig.type(1.5, kEsc);
  // The menu comes up at 3.5 s, so this Return takes down the whole box and not just the prompt.
  // Its last row is 20, which is why that row is checked by its text as well.
  rig.type(4.0, "\r");
  rig.boot(5);
  expect_screen_equals_copy(rig, 0, 24);
  EXPECT_EQ(rig.row_trimmed(20), "text of row 20");
}

TEST(CommandLoop, CommandKeyTwiceSendsItWithParity) {
  // Parity 1 is odd. The check leaves out the first byte sent and compares all the rest, so it
  // also proves that the key went out once: 0x1B with bit 7 set is 0x9B, five ones.
  rig::Rig rig({.patches = {{patch_offset::parity, 1}, {patch_offset::baud_rate, 9600}}});
  rig.type(1.0, std::string(kEsc) + kEsc);
  rig.boot(2);
  // ESC (0x1B) has four ones: odd parity sets bit 7.
  EXPECT_EQ(rig.peer().sent.substr(1), "\x9b");
  EXPECT_EQ(rig.row(1).substr(3, 21), "VESK command key sent");
}

TEST(CommandLoop, StatusListRightAfterStartUp) {
  rig::Rig rig;
  rig.type(1.0, std::string(kEsc) + "?");
  std::string rows[13];
  rig.at(2.0, [&] {
    // The rows are copied while the list is up, since the ESC at 2.5 s removes it and the screen
    // after boot shows the terminal text again.
    for (int r = 0; r < 13; ++r) rows[r] = rig.row(r);
  });
  rig.type(2.5, kEsc);
  rig.boot(3.5);
  EXPECT_EQ(rows[3].substr(2, 12), "Full Duplex ");
  EXPECT_EQ(rows[4].substr(2, 19), "Linefeeds Disabled ");
  EXPECT_EQ(rows[5].substr(2, 31), "Cursor is at line 25, column 1 ");
  EXPECT_EQ(rows[6].substr(2, 20), "Not collecting text ");
  EXPECT_EQ(rows[7].substr(2, 12), "300 baud    ");
  EXPECT_EQ(rows[8].substr(2, 25), "Terminal Type is VT102   ");
  EXPECT_EQ(rows[9].substr(2, 12), "No Parity   ");
  EXPECT_EQ(rows[10].substr(2, 24), "Command Key is ^[, ESC  ");
  EXPECT_EQ(rows[11].substr(2, 38), "File Transfer Method: TOVRIN - CRC    ");
  EXPECT_EQ(rows[1].substr(3, 25), "Type ESCape to continue: ");
  EXPECT_EQ(uint8_t(rows[12][0]), 0xC8);  // the box ends on row 12
  expect_screen_equals_copy(rig, 0, 24);
}

TEST(CommandLoop, ClearScreenDisconnectAndBreak) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  fill_top_rows(rig, 0.5);
  rig.type(1.0, std::string(kEsc) + "!");
  std::string cleared_row5, message;
  rig.at(1.5, [&] {
    // The terminal copy is read as well as the screen: row 5 held "row five", so a blank copy
    // shows that the text itself was cleared and not just covered.
    cleared_row5 = rig.copy_row(5);
    message = rig.row(1);
  });
  // The commands are two seconds apart so that the line drop is over before the break begins.
  rig.type(2.0, std::string(kEsc) + "x");
  rig.type(4.0, std::string(kEsc) + "-");
  rig.boot(5.5);
  EXPECT_EQ(cleared_row5, std::string(80, ' '));
  EXPECT_EQ(message.substr(3, 14), "Screen Cleared");
  EXPECT_EQ(rig.peer().dtr_changes.back(), true);
  EXPECT_GE(rig.peer().dtr_changes.size(), 3u);  // raised, dropped, raised
  EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.row(1).substr(3, 12), "*LINE BREAK*");
}

TEST(CommandLoop, QuitReturnsToDosWithExitCode0) {
  rig::Rig rig;
  rig.type(1.0, std::string(kEsc) + "q");
  EXPECT_EQ(rig.boot(5), 0);
  EXPECT_EQ(rig.row(1).substr(1, 19), "  Returning to DOS ");
  // On a PC serial port OUT2 gates the UART's interrupt to the bus, so it must be low once the
  // program and its handler are gone.
  EXPECT_FALSE(rig.machine().uart(0).out2());
  EXPECT_TRUE(rig.peer().dtr);  // quitting does not hang up
}

}  // namespace

namespace {

// After any command, and once its message has been taken down, the screen
// shows the terminal text it showed before.
TEST(CommandLoop, EveryCommandLeavesTheTerminalTextAsItWas) {
  // The keys follow ESC, and an entry carries whatever else its command asks for, such as the ESC
  // that closes the status list. No state passes from one entry to the next: "s" runs without the
  // capture that "ccap.log" started. The last entry is the command key typed twice.
  const char* const commands[] = {
      "\r", "?\x1b", "voe\r", "nxc\r", "me\r", "fh\r", "im\r", "b9600\r", "b\r",
      "x", "-", "ccap.log\r", "s", "z\r", "\x1b",
  };
  for (const char* keys : commands) {
    rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
    rig.say(0.5, "\x1b[H");
    for (int r = 0; r < 24; ++r) rig.say(0.5, "line " + std::to_string(r) + " of the host's text\r\n");
    std::vector<std::string> before;
    // The host's 24 lines, about 665 bytes, are in by 1.2 s, so the picture taken at 1.5 s is
    // complete.
    rig.at(1.5, [&] {
      for (int r = 0; r < 25; ++r) before.push_back(rig.row(r));
    });
    rig.type(2.0, std::string("\x1b") + keys);
    // Long enough for a command to finish and its message to be taken down; only then must the old
    // text be back.
    rig.boot(16);
    // Stops here if the picture was not taken, because the loop below indexes all 25 rows.
    ASSERT_EQ(before.size(), 25u);
    for (int r = 0; r < 25; ++r) {
      EXPECT_EQ(rig.row(r), before[size_t(r)]) << "command " << keys << ", row " << r;
      std::string copy = rig.copy_row(r), shown = rig.row(r);
      // The repaint leaves the bottom-right cell alone, so the copy takes over what the screen
      // shows there.
      if (r == 24) copy[79] = shown[79];
      EXPECT_EQ(shown, copy) << "command " << keys << ", row " << r;
    }
  }
}

}  // namespace
