// Character display: printable text, the control characters, wrapping,
// scrolling in and around the region, and the display modes.
#include <string>
#include <vector>

#include "screen/golden.h"

namespace screen_test {
namespace {

// Built with an explicit length because a plain literal converted to a string ends at its first
// zero byte: "A\0B" would become just "A".
const std::string kNul(1, '\0');

// Without at(), a case starts at row 24, column 0, as the cursor {24, 2} after "AB" shows. Tab
// stops are 8 columns apart: from column 7 the tab reaches 8, and the X leaves the cursor at 9.
// From column 75 the next stop would be 80, past the row, so the tab wraps, or stops at 79 with
// wrap off. Literals such as "\xff" "ABC" are split because a hex escape would take the following
// A, B and C as more digits.
const std::vector<Golden> kControlCharacters = {
    {"PrintableAtTheCursor", "AB", {24, 2}, {{24, "AB"}}},
    {"DelIsShown", "A\x7f", {24, 2}, {{24, "A\x7f"}}},
    {"EightBitBytesShownAsIs", "\xc1\xb0", {24, 2}, {{24, "\xc1\xb0"}}},
    {"ByteFFInColumnZeroIsText", "\xff" "ABC", {24, 4}, {{24, "\xff" "ABC"}}},
    {"NulIsIgnored", "A" + kNul + "B", {24, 2}, {{24, "AB"}}},
    {"BellRingsAndLeavesNoMark", "A\aB", {24, 2}, {{24, "AB"}}, {}, "", TerminalType::VT102, 0, 24, 1},
    {"CarriageReturn", "ABC\rX", {24, 1}, {{24, "XBC"}}},
    {"LineFeedKeepsTheColumn", at(10, "AB") + "\nC", {11, 3}, {{10, "AB"}, {11, "  C"}}},
    {"VtAndFfAreLineFeeds", at(10, "A") + "\x0b" "B" "\x0c" "C", {12, 3},
     {{10, "A"}, {11, " B"}, {12, "  C"}}},
    {"LineFeedOnLastRowScrollsTheScreen", at(0, "top") + at(24, "AB") + "\nC", {24, 3},
     {{23, "AB"}, {24, "  C"}}},
    {"BackspaceMovesLeftWithoutErasing", "ABC\b\bX", {24, 2}, {{24, "AXC"}}},
    {"BackspaceAtHomeDoesNothing", CSI "H\bX", {0, 1}, {{0, "X"}}},
    {"BackspaceAtColumnZeroGoesToEndOfRowAbove", at(5, "\bZ"), {5, 0}, {{4, repeat(' ', 79) + "Z"}}},
    {"TabFromColumnZero", "\tX", {24, 9}, {{24, "        X"}}},
    {"TabFromColumnSeven", "1234567\tX", {24, 9}, {{24, "1234567 X"}}},
    {"TabFromColumnEight", "12345678\tX", {24, 17}, {{24, "12345678        X"}}},
    {"TabAtColumn75WrapsToNextRow", at(10, CSI "75C\tX"), {11, 1}, {{11, "X"}}},
    {"TabAtColumn75WithoutWrapStopsInLastColumn", CSI "?7l" + at(10, CSI "75C\tX"), {10, 79},
     {{10, repeat(' ', 79) + "X"}}},
};
// Each table entry becomes one test named after its first field, so names must be unique within a
// table and use only letters and digits.
GOLDEN_SUITE(ControlCharacters, kControlCharacters);

// The cursor wraps as soon as column 79 is filled, without waiting for another character: an X in
// the bottom-right corner scrolls at once and ends up on row 23, with the cursor at {24, 0}. With
// wrap off, later characters keep replacing column 79, so of X and Y only Y remains. In the corner
// it is expected in the copy but not on the console.
const std::vector<Golden> kWrapping = {
    {"EightyFiveCharactersWrap", at(10, repeat('a', 85)), {11, 5}, {{10, repeat('a', 80)}, {11, "aaaaa"}}},
    {"EightyFiveCharactersWithoutWrapOverwriteLastColumn", CSI "?7l" + at(10, repeat('a', 84) + "Z"),
     {10, 79}, {{10, repeat('a', 79) + "Z"}}},
    {"WithoutWrapTheCornerCellIsKeptInTheCopyOnly", CSI "?7l" + at(24, repeat('a', 79) + "XY"), {24, 79},
     {{24, repeat('a', 79)}}, {{24, repeat('a', 79) + "Y"}}},
    {"CornerCellScrollsTheWholeScreen", at(0, "top") + CSI "25;80HX", {24, 0},
     {{23, repeat(' ', 79) + "X"}}},
};
GOLDEN_SUITE(Wrapping, kWrapping);

// The region is rows 5 to 10 (ESC [ 6 ; 1 1 r) unless a case says otherwise.
const std::string kRegion5To10 = CSI "6;11r";

// Row labels show which lines moved. In the first case r5 leaves the region, r6 to r10 each move
// up one row, and row 10 must be blank because it is not listed. Rows 3, 4, 11 and 12 must not
// move. The two numbers after the mode are the expected margins, counted from 0, while the escape
// sequence counts from 1.
const std::vector<Golden> kRegionScrolling = {
    {"LineFeedAtBottomMarginScrollsOnlyTheRegion", label_rows(3, 12) + kRegion5To10 + at(10, "\n"), {10, 0},
     {{3, "r3"}, {4, "r4"}, {5, "r6"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10"}, {11, "r11"}, {12, "r12"}},
     {}, "", TerminalType::VT102, 5, 10},
    {"LineFeedBelowRegionGoesToBottomMarginAndScrolls", label_rows(3, 16) + kRegion5To10 + at(15, "\n"),
     {10, 0},
     {{3, "r3"}, {4, "r4"}, {5, "r6"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10"}, {11, "r11"},
      {12, "r12"}, {13, "r13"}, {14, "r14"}, {15, "r15"}, {16, "r16"}},
     {}, "", TerminalType::VT102, 5, 10},
    {"WrapAtBottomMarginScrollsOnlyTheRegion", label_rows(3, 12) + kRegion5To10 + CSI "11;80HXY", {10, 1},
     {{3, "r3"}, {4, "r4"}, {5, "r6"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10" + repeat(' ', 76) + "X"},
      {10, "Y"}, {11, "r11"}, {12, "r12"}},
     {}, "", TerminalType::VT102, 5, 10},
    {"WrapInCornerOfRegionEndingOnLastRowKeepsRowsAbove",
     label_rows(3, 6) + CSI "6;25r" + at(24, repeat('b', 79) + "XY"), {24, 1},
     {{3, "r3"}, {4, "r4"}, {5, "r6"}, {23, repeat('b', 79) + "X"}, {24, "Y"}}, {}, "", TerminalType::VT102,
     5, 24},
    {"LineFeedInRegionEndingOnLastRowKeepsRowsAbove", label_rows(3, 6) + CSI "6;25r" + at(24, "Z\n"),
     {24, 1}, {{3, "r3"}, {4, "r4"}, {5, "r6"}, {23, "Z"}}, {}, "", TerminalType::VT102, 5, 24},
    {"CornerCellBelowRegionIsKeptInTheCopyAndTheRegionScrolls",
     label_rows(3, 12) + kRegion5To10 + CSI "25;80HX", {10, 0},
     {{3, "r3"}, {4, "r4"}, {5, "r6"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10"}, {11, "r11"}, {12, "r12"}},
     {{24, repeat(' ', 79) + "X"}}, "", TerminalType::VT102, 5, 10},
};
GOLDEN_SUITE(RegionScrolling, kRegionScrolling);

// Monitor mode writes control bytes as decimal numbers in angle brackets and marks a set top bit
// with a tilde: 0x8d is 128 + 13 and shows as <~13>, 0xc1 as ~A. Only a plain CR or LF acts, so
// 0x8a appears as <~10>.
const std::vector<Golden> kDisplayModes = {
    {"MonitorRendersControlAndEightBitBytes",
     "\x07" + kNul + "\x1b\x8d\xc1\xff", {24, 21}, {{24, "<07><00><27><~13>~A~\x7f"}}, {}, "",
     TerminalType::Monitor},
    {"MonitorCarriesOutCrAndLfOnly", "AB\r\nC\x8a\t", {24, 10}, {{23, "AB"}, {24, "C<~10><09>"}}, {}, "",
     TerminalType::Monitor},
    {"MonitorShowsEscapeSequencesAsText", CSI "2J", {24, 7}, {{24, "<27>[2J"}}, {}, "", TerminalType::Monitor},
    {"FilterDropsStrayControlsAndRings", "A\x01\x1a" "B\a", {24, 2}, {{24, "AB"}}, {}, "",
     TerminalType::Filter, 0, 24, 1},
    {"NoneCarriesOutTheUsualControls", "AB\tC\r\nD", {24, 1}, {{23, "AB      C"}, {24, "D"}}, {}, "",
     TerminalType::None},
};
GOLDEN_SUITE(DisplayModes, kDisplayModes);

// The cells that the cursor skips must count as blanks in the copy too, or a repaint would lose
// the column of the text after them. In "10CC" the first C ends the sequence and the second is
// text: it lands in column 12 and leaves the cursor at 13.
const std::vector<Golden> kTextSurvivesRepaint = {
    {"TextAfterCursorRightKeepsItsColumn", at(10, "AB" CSI "10CC"), {10, 13}, {{10, "AB          C"}}},
    {"TextAfterCursorRightOnEmptyRow", at(10, CSI "5CX"), {10, 6}, {{10, "     X"}}},
    {"TextAfterLineFeedKeepsItsColumn", at(10, "ABCDEF\n") + "X", {11, 7}, {{10, "ABCDEF"}, {11, "      X"}}},
};
GOLDEN_SUITE(TextSurvivesRepaint, kTextSurvivesRepaint);

}  // namespace
}  // namespace screen_test
