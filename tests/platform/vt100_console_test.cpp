/*
 * Plays byte sequences into a terminal console and compares the resulting screen with a table of
 * expected results. An entry holds a name, the bytes to push, the final cursor row and column and,
 * where needed, row texts, attribute rows and a bell count. The parameterised test takes one entry
 * at a time, feeds its bytes to a new console and passes the grid to the shared checker. Rows and
 * columns in the table count from 0, while the sequences sent count from 1.
 */
#include "platform/consoles/vt100_console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_golden.h"

namespace platform {
namespace {

const std::string kCsi = "\x1b[";

// Adds the one that the sequence needs: at(2, 10) sends ESC [ 3 ; 11 f.
std::string at(int row, int col) { return kCsi + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "f"; }

// A literal is split after \x1b wherever a hex digit follows, as in "\x1b" "7", because a hex
// escape takes in every hex digit after it.
const ConsoleGolden kCases[] = {
    {"AddressingFromOne", at(2, 10) + "x" + kCsi + "H" + "y", 0, 1, {{0, "y"}, {2, "          x"}}},
    {"FrameInSpecialGraphics",
     "\x1b<\x1b)0\x0elqk" + at(1, 0) + "x x" + at(2, 0) + "mqj\x0f" + "ok", 2, 5,
     {{0, "\xda\xc4\xbf"}, {1, "\xb3 \xb3"}, {2, "\xc0\xc4\xd9ok"}}},
    {"G0GraphicsWithoutShift", "\x1b(0tuvwn\x1b(Bq", 0, 6, {{0, "\xc3\xb4\xc1\xc2\xc5q"}}},
    {"ShiftOutWithAsciiG1ShowsLetters", "\x1b)B\x0elqk\x0f", 0, 3, {{0, "lqk"}}},
    {"EraseToEndOfLine", "abcdef" + at(0, 2) + kCsi + "0K", 0, 2, {{0, "ab"}}},
    {"EraseLineStartAndAll", "abcdef\r\nghij" + at(0, 2) + kCsi + "1K" + at(1, 0) + kCsi + "2K", 1, 0,
     {{0, "   def"}}},
    {"EraseDisplay", "a\r\nbcd\r\ne" + at(1, 1) + kCsi + "J", 1, 1, {{0, "a"}, {1, "b"}}},
    {"InsertLine", "one\r\ntwo" + at(1, 0) + kCsi + "1L", 1, 0, {{0, "one"}, {2, "two"}}},
    {"DeleteLine", "one\r\ntwo\r\nsix" + at(0, 0) + kCsi + "1M", 0, 0, {{0, "two"}, {1, "six"}}},
    {"InsertLineLosesTheLastRow", at(23, 0) + "z" + at(22, 0) + kCsi + "L", 22, 0},
    {"ReverseAndBack", "a" + kCsi + "7mbc" + kCsi + "0md" + kCsi + "mnot", 0, 7, {{0, "abcdnot"}}, {{0, ".RR"}}},
    {"WrapsAsSoonAsTheLastColumnIsWritten", at(0, 78) + "ab", 1, 0, {{0, std::string(78, ' ') + "ab"}}},
    {"LineFeedAtTheBottomScrolls", "top" + at(23, 0) + "end\n", 23, 3, {{22, "end"}}},
    {"ScrollingRegion", "keep" + kCsi + "2;3r" + at(2, 0) + "x\ny", 2, 2, {{0, "keep"}, {1, "x"}, {2, " y"}}},
    {"CursorMovesStopAtTheEdges", at(1, 1) + kCsi + "5A" + kCsi + "2C" + kCsi + "B" + kCsi + "9D" + "x", 1, 1,
     {{1, "x"}}},
    {"SaveAndRestore", at(3, 3) + "\x1b" "7" + at(9, 9) + "\x1b" "8" + "x", 3, 4, {{3, "   x"}}},
    {"ResetClearsAndForgetsGraphics", "\x1b(0q\x1b" "cq", 0, 1, {{0, "q"}}},
    {"ControlsAndBell", "ab\b\tc\a", 0, 9, {{0, "ab      c"}}, {}, 1},
    {"EscapeStartsASequenceOver", kCsi + "5\x1b[2;2H" + "x", 1, 2, {{1, " x"}}},
    {"PrivateModesAreIgnored", kCsi + "?7l" + at(0, 79) + "ab", 1, 1, {{0, std::string(79, ' ') + "a"}, {1, "b"}}},
};

class Vt100ConsoleGolden : public testing::TestWithParam<ConsoleGolden> {};

TEST_P(Vt100ConsoleGolden, Screen) {
  // A console for each case keeps graphics sets, scrolling regions and saved cursors from leaking
  // into the next.
  Vt100Console console;
  for (char c : GetParam().push) console.write(uint8_t(c));
  check_console(GetParam(), console.grid());
}

// The entry name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, Vt100ConsoleGolden, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
