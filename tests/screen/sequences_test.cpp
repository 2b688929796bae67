// Escape sequences: cursor addressing and movement, erasing, lines and
// characters, the scrolling region, modes, and the two answerbacks.
#include <string>
#include <vector>

#include "screen/golden.h"

namespace screen_test {
namespace {

// Spelled out in the tables only where the region or bell values that follow it have to be given.
constexpr TerminalType kVt = TerminalType::VT102;
// Rows 6 to 11 counted from one are rows 5 to 10 in the expected values. It has to stand above the
// tables that use it, because globals in one file are built in the order they are defined.
const std::string kRegion5To10 = CSI "6;11r";

// Repeats `each` n times, and gives "" for n = 0. It builds parameter lists longer than the parser
// keeps, and the text of a full row.
std::string parameters(const std::string& each, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += each;
  return text;
}

// Sequences count rows and columns from one, the expected cursor from zero. 300 wraps to 300 - 256
// = 44: as a row that is past the screen and stops at 24, as a column it is 43. In origin mode
// with region 4 to 9, row 3 becomes 4 + 2 = 6, and row 20 stops at 9.
const std::vector<Golden> kCursorPosition = {
    {"NoParametersGoHome", CSI "H", {0, 0}},
    {"RowAndColumnCountFromOne", CSI "24;80H", {23, 79}},
    {"BeyondTheScreenStopsAtItsEdge", CSI "30;100H", {24, 79}},
    {"ZeroCountsAsOne", CSI "0;0H", {0, 0}},
    {"EmptyRowTakesTheDefault", CSI ";5H", {0, 4}},
    {"EmptyColumnAfterSemicolonTakesTheDefault", CSI "5;H", {4, 0}},
    {"ParametersWrapModulo256", CSI "300;300H", {24, 43}},
    {"SmallFIsTheSame", CSI "5;10f", {4, 9}},
    {"OriginModeCountsFromTheTopMargin", CSI "5;10r" CSI "?6h" CSI "3;1H", {6, 0}, {}, {}, "", kVt, 4, 9},
    {"OriginModeStopsAtTheBottomMargin", CSI "5;10r" CSI "?6h" CSI "20H", {9, 0}, {}, {}, "", kVt, 4, 9},
    {"ExtraParametersAreIgnored", CSI "5;10" + parameters(";1", 50) + "H", {4, 9}},
};
GOLDEN_SUITE(CursorPosition, kCursorPosition);

// Moves that run into a margin shift rows. From row 2, five steps up use two to reach row 0 and
// open three blank lines, so r0 lands on row 3. Above region 5 to 10, moving up opens a line at
// row 5 and pushes r10 out while the cursor stays. Below it, on row 15, moving down scrolls rows 5
// to 15: r5 is lost, row 15 empties and r16 stays.
const std::vector<Golden> kCursorMoves = {
    {"ZeroCountsMoveNothing", at(10, "ab" CSI "0A" CSI "0B" CSI "0C" CSI "0D"), {10, 2}, {{10, "ab"}}},
    {"UpWithoutParameterMovesOneRow", at(10, "ab" CSI "A"), {9, 2}, {{10, "ab"}}},
    {"UpPastTheTopMarginOpensBlankLines", label_rows(0, 3) + CSI "3;3H" CSI "5A", {0, 2},
     {{3, "r0"}, {4, "r1"}, {5, "r2"}, {6, "r3"}}},
    {"UpAboveTheRegionOpensALineAtTheTopMargin", label_rows(1, 12) + kRegion5To10 + CSI "3;4H" CSI "A",
     {2, 3},
     {{1, "r1"}, {2, "r2"}, {3, "r3"}, {4, "r4"}, {6, "r5"}, {7, "r6"}, {8, "r7"}, {9, "r8"}, {10, "r9"},
      {11, "r11"}, {12, "r12"}},
     {}, "", kVt, 5, 10},
    {"DownAtTheBottomMarginScrollsTheRegion", label_rows(20, 24) + CSI "2B", {24, 3},
     {{18, "r20"}, {19, "r21"}, {20, "r22"}, {21, "r23"}, {22, "r24"}}},
    {"DownBelowTheRegionScrollsFromTheTopMarginToTheCursor",
     label_rows(4, 16) + kRegion5To10 + CSI "16;4H" CSI "B", {15, 3},
     {{4, "r4"}, {5, "r6"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10"}, {10, "r11"}, {11, "r12"},
      {12, "r13"}, {13, "r14"}, {14, "r15"}, {16, "r16"}},
     {}, "", kVt, 5, 10},
    {"DownBelowTheRegionOnTheLastRow", label_rows(22, 24) + kRegion5To10 + CSI "25;2H" CSI "2B", {24, 1},
     {{20, "r22"}, {21, "r23"}, {22, "r24"}}, {}, "", kVt, 5, 10},
    {"DownBelowARegionAtTheTopOfTheScreen",
     label_rows(0, 3) + CSI "1;3r" CSI "4;1H" CSI "B", {3, 0}, {{0, "r1"}, {1, "r2"}, {2, "r3"}}, {}, "",
     kVt, 0, 2},
    {"RightStopsAtTheLastColumn", at(10, CSI "200C"), {10, 79}},
    {"LeftStopsAtColumnZero", at(10, "abc" CSI "200D"), {10, 0}, {{10, "abc"}}},
};
GOLDEN_SUITE(CursorMoves, kCursorMoves);

// The letters fill columns 0 to 5 of row 24; the return and the move right then put the cursor on
// D, in column 3.
const std::string kSixLetters = "ABCDEF\r" CSI "3C";

// Erasing from the cursor takes the cursor's own cell, erasing up to it does not: K leaves ABC, 1K
// leaves DEF. The same holds for the screen, where 1J at row 2, column 1 removes the r of r2 and
// keeps its 2. 2J homes the cursor to row 0 even in origin mode, although it then erases only rows
// 4 to 9.
const std::vector<Golden> kErasing = {
    {"LineFromTheCursor", kSixLetters + CSI "K", {24, 3}, {{24, "ABC"}}},
    {"LineUpToTheCursorKeepsTheCursorCell", kSixLetters + CSI "1K", {24, 3}, {{24, "   DEF"}}},
    {"WholeLine", kSixLetters + CSI "2K", {24, 3}},
    {"LineWithUnknownParameter", kSixLetters + CSI "3K", {24, 3}, {{24, "ABCDEF"}}},
    {"ScreenFromTheCursor", label_rows(20, 24) + CSI "23;3H" CSI "J", {22, 2},
     {{20, "r20"}, {21, "r21"}, {22, "r2"}}},
    {"ScreenUpToTheCursor", label_rows(0, 3) + CSI "3;2H" CSI "1J", {2, 1}, {{2, " 2"}, {3, "r3"}}},
    {"WholeScreenGoesHome", label_rows(0, 24) + CSI "12;5H" CSI "2J", {0, 0}},
    {"ScreenInOriginModeErasesOnlyTheRegion", label_rows(2, 11) + CSI "5;10r" CSI "?6h" CSI "2J", {0, 0},
     {{2, "r2"}, {3, "r3"}, {10, "r10"}, {11, "r11"}}, {}, "", kVt, 4, 9},
};
GOLDEN_SUITE(Erasing, kErasing);

// Eighty digits fill a row exactly, and since neighbours differ, a shift by one cell shows.
const std::string kDigits = parameters("0123456789", 8);

// Inside region 5 to 10, inserting at row 6 moves r6 to r9 down and drops r10; deleting there
// removes r6, moves r7 to r10 up and empties row 10. r11 stays put in both. With the cursor
// outside the region neither does anything. Deleting a character from a full row leaves 79 digits
// and an empty last cell.
const std::vector<Golden> kLinesAndCharacters = {
    {"InsertLinesPushesRowsDown", label_rows(3, 6) + CSI "5;1H" CSI "2L", {4, 0},
     {{3, "r3"}, {6, "r4"}, {7, "r5"}, {8, "r6"}}},
    {"InsertLineInsideTheRegion", label_rows(4, 12) + kRegion5To10 + CSI "7;1H" CSI "L", {6, 0},
     {{4, "r4"}, {5, "r5"}, {7, "r6"}, {8, "r7"}, {9, "r8"}, {10, "r9"}, {11, "r11"}, {12, "r12"}}, {}, "",
     kVt, 5, 10},
    {"DeleteLineInsideTheRegion", label_rows(4, 12) + kRegion5To10 + CSI "7;1H" CSI "M", {6, 0},
     {{4, "r4"}, {5, "r5"}, {6, "r7"}, {7, "r8"}, {8, "r9"}, {9, "r10"}, {11, "r11"}, {12, "r12"}}, {}, "",
     kVt, 5, 10},
    {"InsertAndDeleteBelowTheRegionDoNothing", label_rows(4, 16) + kRegion5To10 + CSI "16;1H" CSI "L" CSI "M",
     {15, 0},
     {{4, "r4"}, {5, "r5"}, {6, "r6"}, {7, "r7"}, {8, "r8"}, {9, "r9"}, {10, "r10"}, {11, "r11"},
      {12, "r12"}, {13, "r13"}, {14, "r14"}, {15, "r15"}, {16, "r16"}},
     {}, "", kVt, 5, 10},
    {"DeleteCharactersClosesTheGap", "ABCDEF\r" CSI "2C" CSI "2P", {24, 2}, {{24, "ABEF"}}},
    {"DeleteCharacterInAFullRowEmptiesTheLastCell", at(10, kDigits) + CSI "11;1H" CSI "P", {10, 0},
     {{10, kDigits.substr(1)}}},
    {"DeleteMoreCharactersThanTheRowHolds", "ABC\r" CSI "9P", {24, 0}},
};
GOLDEN_SUITE(LinesAndCharacters, kLinesAndCharacters);

// Most cases first set region 4 to 9, so that a refused region is seen to bring back the whole
// screen and not just keep the old one. 5;6 covers two rows, which is too few.
const std::vector<Golden> kScrollingRegion = {
    {"SetsTopAndBottomAndTheCursorStays", at(12, "ab" CSI "5;10r"), {12, 2}, {{12, "ab"}}, {}, "", kVt, 4, 9},
    {"NoParametersGiveTheWholeScreen", CSI "5;10r" CSI "r", {24, 0}},
    {"ZerosGiveTheWholeScreen", CSI "5;10r" CSI "0;0r", {24, 0}},
    {"TwoRowsGiveTheWholeScreen", CSI "5;10r" CSI "5;6r", {24, 0}},
    {"MissingBottomGivesTheWholeScreen", CSI "5;10r" CSI "5r", {24, 0}},
    {"BottomBeyondTheScreenStopsAtTheLastRow", CSI "5;40r", {24, 0}, {}, {}, "", kVt, 4, 24},
};
GOLDEN_SUITE(ScrollingRegion, kScrollingRegion);

// One character more than a row holds: with wrapping on, the last one goes to row 11 and the
// cursor to column 1; with it off, the cursor stays in column 79.
const std::string kEightyOne = at(10, std::string(81, 'a'));

// Forty zeros use up the parameters that are kept, so the 7 after them is dropped and wrapping
// stays on. BEL and CR inside a sequence act at once without ending it: the digits around BEL
// still join to 10, and the cursor goes from row 24 to 14, in column 0, with one bell. CAN drops
// the sequence, so "0A" prints as text. A new ESC forgets the 5 before it.
const std::vector<Golden> kModesAndParsing = {
    {"PrivateAutoWrapResetIsThePlainOne", CSI "?7l" + kEightyOne, {10, 79}, {{10, std::string(80, 'a')}}},
    {"PlainAutoWrapReset", CSI "7l" + kEightyOne, {10, 79}, {{10, std::string(80, 'a')}}},
    {"AutoWrapSetAgain", CSI "7l" CSI "7h" + kEightyOne, {11, 1}, {{10, std::string(80, 'a')}, {11, "a"}}},
    {"UnknownModeChangesNothing", CSI "4h" + kEightyOne, {11, 1}, {{10, std::string(80, 'a')}, {11, "a"}}},
    {"EveryParameterIsAMode", CSI "4;7;4l" + kEightyOne, {10, 79}, {{10, std::string(80, 'a')}}},
    {"ModesPastTheFortiethParameterAreDropped", CSI + parameters("0;", 40) + "7l" + kEightyOne, {11, 1},
     {{10, std::string(80, 'a')}, {11, "a"}}},
    {"ModesWithinTheFirstFortyAreKept", CSI "7" + parameters(";7", 60) + "l" + kEightyOne, {10, 79},
     {{10, std::string(80, 'a')}}},
    {"AttributesAreIgnoredAndEndTheSequence", CSI "1;31mX", {24, 1}, {{24, "X"}}},
    {"OtherEscapesSwallowTheirSecondByte", ESC "(B" ESC "7A" ESC "cX", {24, 3}, {{24, "BAX"}}},
    {"BelAndCrInsideASequenceAreCarriedOut", "hello" CSI "1\a0\rA", {14, 0}, {{24, "hello"}}, {}, "", kVt, 0,
     24, 1},
    {"CanCancelsTheSequence", CSI "1\x18" "0A", {24, 2}, {{24, "0A"}}},
    {"EscStartsTheSequenceOver", CSI "5" ESC "[2Cx", {24, 3}, {{24, "  x"}}},
};
GOLDEN_SUITE(ModesAndParsing, kModesAndParsing);

// The last string is what must go out on the line; the cursor stays at its reset place, so the
// request itself prints nothing. 237h switches the reply to CSI ! on and 237l switches it off
// again.
const std::vector<Golden> kAnswerbacks = {
    {"DeviceAttributesSendTheVersion", CSI "c", {24, 0}, {}, {}, "[T3.4]"},
    {"DeviceAttributesIgnoreParameters", CSI "0c", {24, 0}, {}, {}, "[T3.4]"},
    {"IdentificationIsOffAfterReset", CSI "!", {24, 0}},
    {"IdentificationWhenEnabled", CSI "237h" CSI "!", {24, 0}, {}, {}, "[C3.4;0]"},
    {"IdentificationDisabledAgain", CSI "237h" CSI "237l" CSI "!", {24, 0}},
};
GOLDEN_SUITE(Answerbacks, kAnswerbacks);

}  // namespace
}  // namespace screen_test
