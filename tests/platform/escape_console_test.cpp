/*
 * Drives the console one byte at a time and compares the resulting screen with expected rows,
 * cursor positions and attributes. Each table entry becomes a test of its own, run on a fresh
 * console after the program's usual opening sequence, so the cases start from the modes the
 * program relies on. A separate test changes modes first and checks that the opening sequence puts
 * them back.
 */
#include "platform/consoles/escape_console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_golden.h"

namespace platform {
namespace {

// Kept apart because a hex escape swallows the hex digits that follow: "\x1b2" would be one
// escape, which is why the literal below is split before its 2.
const std::string kEsc = "\x1b";
// What the program writes first: reset, cursor on, underline cursor, key
// click off, CR and LF plain, wrap on, the standard character set.
const std::string kProgramInit = "\x1bz\x1by5\x1by4\x1b" "2\x1by8\x1by9\x1bv\x0f";

// Builds the cursor address ESC Y row column, both counted from 0 and sent with 32 added: at(2,
// 10) sends a double quote (34) and a star (42).
std::string at(int row, int col) { return kEsc + "Y" + char(row + 32) + char(col + 32); }

// An entry gives a name, the bytes, the final cursor row and column, then the expected text by
// row, the attributes by row and the bell count. With wrap on, "abc" from column 78 puts c at the
// start of row 1; with wrap off, c replaces b in column 79. After "ab", backspace and tab, c lands
// in column 8 and the cursor in 9. Row 24 is the status line: while it is off, addressing it is
// ignored and the x stays at the top left.
const ConsoleGolden kCases[] = {
    {"ProgramInitLeavesABlankScreen", kProgramInit, 0, 0},
    {"DirectAddressing", at(2, 10) + "x", 2, 11, {{2, "          x"}}},
    {"AddressOffTheScreenIsIgnored", "ab" + at(30, 5) + at(3, 90) + "c", 0, 3, {{0, "abc"}}},
    {"EraseToEndOfLineKeepsTheCursor", "abcdef" + at(0, 2) + kEsc + "K", 0, 2, {{0, "ab"}}},
    {"InsertLinePushesRowsDown",
     "one\r\ntwo" + at(1, 1) + kEsc + "L", 1, 1, {{0, "one"}, {2, "two"}}},
    {"InsertLineLosesTheLastRow",
     at(22, 0) + "y" + at(23, 0) + "z" + at(22, 0) + kEsc + "L", 22, 0, {{23, "y"}}},
    {"DeleteLinePullsRowsUp", "one\r\ntwo\r\nsix" + at(1, 0) + kEsc + "M", 1, 0,
     {{0, "one"}, {1, "six"}}},
    {"ReverseVideoOnAndOff", "a" + kEsc + "p 1 " + kEsc + "qb", 0, 5, {{0, "a 1 b"}},
     {{0, ".RRR"}}},
    {"BoxCharactersOfThePcSet", "\xc9\xcd\xbb\r\n\xba \xba\r\n\xc8\xcd\xbc", 2, 3,
     {{0, "\xc9\xcd\xbb"}, {1, "\xba \xba"}, {2, "\xc8\xcd\xbc"}}},
    {"WrapAtTheRightEdge", at(0, 78) + "abc", 1, 1, {{0, std::string(78, ' ') + "ab"}, {1, "c"}}},
    {"NoWrapOverwritesTheLastColumn", kEsc + "w" + at(0, 78) + "abc", 0, 79,
     {{0, std::string(78, ' ') + "ac"}}},
    {"LineFeedAtTheBottomScrolls", "top" + at(23, 0) + "end\n", 23, 3, {{22, "end"}}},
    {"StatusLineOnlyWhileOn", at(24, 0) + "x" + kEsc + "x1" + at(24, 0) + "status\n", 24, 6,
     {{0, "x"}, {24, "status"}}},
    {"StatusLineNeverScrolls", kEsc + "x1" + at(24, 0) + "s" + at(23, 0) + "b\n", 23, 1,
     {{22, "b"}, {24, "s"}}},
    {"StatusLineOffBlanksIt", kEsc + "x1" + at(24, 0) + "s" + kEsc + "y1", 23, 1},
    {"CrFeedsALineInMode8", kEsc + "x8a\rb", 1, 1, {{0, "a"}, {1, "b"}}},
    {"LfReturnsInMode9", kEsc + "x9ab\nc", 1, 1, {{0, "ab"}, {1, "c"}}},
    {"ResetClearsAndForgetsReverse", kEsc + "pab" + kEsc + "zc", 0, 1, {{0, "c"}}},
    {"BackspaceTabAndBell", "ab\b\tc\a", 0, 9, {{0, "ab      c"}}, {}, 1},
    {"CursorMoves", at(5, 5) + kEsc + "A" + kEsc + "C" + kEsc + "C" + kEsc + "B" + kEsc + "D" + "x", 5, 7,
     {{5, "      x"}}},
    {"ClearAndEraseToEndOfScreen", "a\r\nb\r\nc" + at(1, 0) + kEsc + "J", 1, 0, {{0, "a"}}},
    {"UnknownSequenceAndControlsShowNothing", kEsc + "!\x0e\x01" + "a", 0, 1, {{0, "a"}}},
};

class EscapeConsoleGolden : public testing::TestWithParam<ConsoleGolden> {};

TEST_P(EscapeConsoleGolden, Screen) {
  EscapeConsole console;
  // The cast matters for the box characters, which are negative where char is signed.
  for (char c : kProgramInit + GetParam().push) console.write(uint8_t(c));
  check_console(GetParam(), console.grid());
}

// Names each test after its entry, as in Sequences/EscapeConsoleGolden.Screen/WrapAtTheRightEdge,
// so the names must be unique and hold only characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(Sequences, EscapeConsoleGolden, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeConsole, ModesThatTheProgramResetsAreOffAfterItsInit) {
  EscapeConsole console;
  // Hides the cursor and turns wrap off, and the checks confirm it; otherwise the ones after the
  // init could pass on a console that ignores these sequences.
  for (char c : kEsc + "x5" + kEsc + "w") console.write(uint8_t(c));
  EXPECT_TRUE(console.cursor_hidden());
  EXPECT_FALSE(console.wraps());
  for (char c : kProgramInit) console.write(uint8_t(c));
  EXPECT_FALSE(console.cursor_hidden());
  EXPECT_TRUE(console.wraps());
  EXPECT_FALSE(console.status_line_on());
}

}  // namespace
}  // namespace platform
