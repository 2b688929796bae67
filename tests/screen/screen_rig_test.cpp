// The screen emulation on the booted PC outside the golden scripts: bytes
// the console is given as they are, repaints over boxes, reset, and what
// capture receives in Monitor mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/capture.h"
#include "machine/machine.h"
#include "platform/consoles/text_screen.h"
#include "rig/rig.h"
#include "screen/screen.h"
#include "screen/screen_script.h"

namespace screen_test {
namespace {

// Feeds bytes straight to display_byte, past the line, so the tests call it inside rig_->run. The
// cast keeps bytes from 0x80 up as they are where char is signed.
void push(std::string_view bytes) {
  for (char b : bytes) display_byte(uint8_t(b));
}

// Bytes handed to the console as they are: the PC's teletype output shows
// them as glyphs and moves its cursor, while the copy and the emulated
// cursor stay as they were.
TEST(PassedToTheConsole, EscapeAndCancelOutsideVt102AndStrayControlsInIt) {
  struct Case {
    const char* name;
    TerminalType mode;
    std::string push;
    std::string console;
    std::string copy;
    int emulated_col;
  };
  // In the second case four bytes give four glyphs on the console, but only A and B count for the
  // emulation, so its column is 2. The split literals keep a letter or digit from being read as
  // part of the hex escape before it.
  const Case cases[] = {
      {"None mode leaves ESC [ 2 J alone", TerminalType::None, CSI "2J", "\x1b[2J", "[2J", 3},
      {"Filter passes ESC and CAN", TerminalType::Filter, "A\x1b\x18" "B", "A\x1b\x18" "B", "AB", 2},
      {"SUB ends a VT102 sequence", TerminalType::VT102, CSI "1\x1a" "0A", "\x1a" "0A", "0A", 2},
  };
  for (const Case& c : cases) {
    const ScriptResult r = run_script(c.push, c.mode);
    // Row 24 is where a reset leaves the cursor. The console row comes with all its columns and
    // needs trimming; the copy's rows are trimmed already.
    EXPECT_EQ(trimmed(r.console[24]), c.console) << c.name;
    EXPECT_EQ(r.copy[24], c.copy) << c.name;
    EXPECT_EQ(r.cursor, (Cursor{24, c.emulated_col})) << c.name;
  }
}

class OnThePc : public ::testing::Test {
 protected:
  OnThePc() {
    options_.patches = {{patch_offset::baud_rate, 9600}};
    rig_ = std::make_unique<rig::Rig>(options_);
  }
  const platform::TextScreen& screen() { return rig_->machine().screen(); }
  // Draws over a row straight on the console, as a box does.
  void scribble(int row) {
    scr_goto(row, 0);
    // Thirty cells cover the short labels completely, so a row that was not repainted reads as
    // exactly 30 hashes.
    for (int i = 0; i < 30; ++i) con_putc('#');
  }
  // Declared before rig_, so it is built first and destroyed last.
  rig::RigOptions options_;
  std::unique_ptr<rig::Rig> rig_;
};

TEST_F(OnThePc, RepaintOfAFullRowLeavesTheRowBelowAlone) {
  std::string row10, row11;
  rig_->run([&] {
    screen_reset();
    push(at(10, std::string(80, 'f')) + at(11, "below"));
    scribble(10);
    scr_goto(11, 0);
    con_putc('!');  // the console's row 11 now differs from the copy
    screen_repaint(10, 10);
    row10 = screen().row_text(10);
    row11 = trimmed(screen().row_text(11));
  });
  EXPECT_EQ(row10, std::string(80, 'f'));
  // Had the repaint gone on into row 11, the copy would have turned "!elow" back into "below".
  EXPECT_EQ(row11, "!elow");
}

TEST_F(OnThePc, RepaintRestoresTheRowsAskedForAndAlwaysTheFirst) {
  std::string rows[4];
  int cursor_row = -1, cursor_col = -1;
  rig_->run([&] {
    screen_reset();
    // The closing "x" leaves the emulated cursor at row 24, column 1, where the last two checks
    // expect the console's cursor after scribble has moved it away.
    push(at(3, "three") + at(4, "four") + at(5, "five") + at(24, "x"));
    for (int r = 3; r <= 5; ++r) scribble(r);
    screen_repaint(4, 2);  // last before first: row 4 only
    for (int r = 3; r <= 5; ++r) rows[r - 3] = trimmed(screen().row_text(r));
    scribble(20);
    screen_repaint(20, 30);  // rows past the screen are not there
    // Nothing was written to row 20 through display_byte, so repainting it from the copy must wipe
    // the hashes.
    rows[3] = trimmed(screen().row_text(20));
    cursor_row = screen().cursor_row();
    cursor_col = screen().cursor_col();
  });
  EXPECT_EQ(rows[0], std::string(30, '#'));
  EXPECT_EQ(rows[1], "four");
  EXPECT_EQ(rows[2], std::string(30, '#'));
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(cursor_row, 24);
  EXPECT_EQ(cursor_col, 1);
}

TEST_F(OnThePc, ResetClearsTheScreenAndPutsEveryStateBack) {
  Emulation after{};
  bool rows_blank = true, copy_blank = true;
  int console_row = -1, console_col = -1;
  rig_->run([&] {
    settings.terminal_type = uint16_t(TerminalType::VT102);
    screen_reset();
    push(at(2, "two") + at(20, "twenty"));
    // Each sequence moves one state off its reset value: region 4 to 9, no wrap, origin mode,
    // identification on, and a cursor at row 4 + 2 = 6, column 3.
    push(CSI "5;10r" CSI "?7l" CSI "?6h" CSI "237h" CSI "3;4H" ESC "[12");  // ends inside a sequence
    screen_reset();
    after = emulation;
    for (int r = 0; r < kRows; ++r) {
      rows_blank = rows_blank && trimmed(screen().row_text(r)).empty();
      // A zero in the first cell marks the row as empty, since a row's text ends at its first
      // zero.
      copy_blank = copy_blank && screen_copy_row(uint16_t(r))[0] == 0;
    }
    console_row = screen().cursor_row();
    console_col = screen().cursor_col();
  });
  EXPECT_TRUE(rows_blank);
  EXPECT_TRUE(copy_blank);
  EXPECT_EQ(after.cursor_row, 24);
  EXPECT_EQ(after.cursor_col, 0);
  EXPECT_EQ(after.scroll_top, 0);
  EXPECT_EQ(after.scroll_bottom, 24);
  EXPECT_EQ(after.auto_wrap, 1);
  EXPECT_EQ(after.origin_mode, 0);
  EXPECT_EQ(after.ident_enabled, 0);
  EXPECT_EQ(after.escape_state, EscapeState::Text);
  EXPECT_EQ(console_row, 24);
  EXPECT_EQ(console_col, 0);
}

TEST_F(OnThePc, ASequenceBegunInVt102IsFinishedAfterTheModeChanges) {
  int row = -1;
  std::string shown;
  rig_->run([&] {
    settings.terminal_type = uint16_t(TerminalType::VT102);
    screen_reset();
    push(CSI "5");
    settings.terminal_type = uint16_t(TerminalType::None);
    // The H completes ESC [ 5 H, which is row 4 counted from zero, and X is then written there. If
    // the mode change dropped the pending sequence, "HX" would appear as text in row 24.
    push("HX");
    row = cursor_row();
    shown = trimmed(screen().row_text(4));
  });
  EXPECT_EQ(row, 4);
  EXPECT_EQ(shown, "X");
}

// Binary mode keeps CR and LF as they were written, so the capture can be compared byte for byte.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MonitorCapture, TheCaptureFileGetsTheVisibleCharacters) {
  rig::RigOptions options;
  options.patches = {{patch_offset::baud_rate, 9600},
                     {patch_offset::terminal_type, uint16_t(TerminalType::Monitor)}};
  rig::Rig rig(options);
  rig.type(1.0, "\x1b" "c");
  rig.type(1.5, "mon.log\r");
  // Said after the file name is entered and before the keys at 3.5. 0x8D is 128 + 13 and shows as
  // <~13>; 0xC1 is 128 + 65 and shows as ~A.
  rig.say(3.0, "A\x07\x8d\xc1\r\n");
  rig.type(3.5, "\x1b" "s");
  rig.boot(5);
  std::string captured;
  // Joins every file on the drive, so the comparison also fails if some other file there has
  // content.
  for (const auto& entry : std::filesystem::directory_iterator(rig.drive_dir())) captured += read_file(entry.path());
  EXPECT_EQ(captured, "A<07><~13>~A\r\n");
  // The line feed on row 24 scrolled the text up to row 23.
  EXPECT_EQ(trimmed(rig.row(23)), "A<07><~13>~A");
}

}  // namespace
}  // namespace screen_test
