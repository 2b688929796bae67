/*
 * Calls the BIOS video service with registers set as for INT 10h and checks the result on the
 * TextScreen behind it, in places also as raw bytes at segment B800h and in the BIOS data area.
 * The fixture stacks BiosVideo on TextScreen on FarMemory, so the effect of one call can be seen
 * at each level. Cursor, mode and character functions have tests of their own; scrolling and
 * teletype output run from tables of cases. A test starts from a cleared screen.
 */
#include "platform/firmware/bios_video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cpu/far_memory.h"
#include "platform/consoles/text_screen.h"

namespace platform {
namespace {

constexpr int kLastRow = TextScreen::kRows - 1;
constexpr int kLastCol = TextScreen::kColumns - 1;

class BiosVideoTest : public testing::Test {
 protected:
  BiosVideoTest() { screen.clear(); }

  // Arguments left out are 0, so BH names page 0 unless a test sets it. The registers come back as
  // the service left them.
  cpu::Regs call(uint8_t ah, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    cpu::Regs regs;
    regs.set_ah(ah);
    regs.set_al(al);
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    video.call(regs);
    return regs;
  }
  // Function 02h takes the row in DH and the column in DL: go(12, 34) passes DX = 0C22h.
  void go(int row, int col) { call(0x02, 0, 0, 0, uint16_t(row << 8 | col)); }
  void teletype(const std::string& bytes) {
    for (char c : bytes) call(0x0E, uint8_t(c));
  }
  // Each row's first character, so that scrolling shows as a string.
  std::string first_column() const {
    std::string text;
    for (int row = 0; row < TextScreen::kRows; ++row) text += char(screen.char_at(row, 0));
    return text;
  }
  // Rows 0 to 24 get 'A' to 'Y', so first_column tells where each row went.
  void label_rows() {
    for (int row = 0; row < TextScreen::kRows; ++row) screen.set_cell(row, 0, uint8_t('A' + row), 0x07);
  }

  // The order of these three matters: each is built on the one before, and members are constructed
  // as declared.
  FarMemory memory;
  TextScreen screen{memory};
  BiosVideo video{screen};
};

TEST_F(BiosVideoTest, CellsLiveInVideoMemoryCharacterThenAttribute) {
  screen.set_cell(1, 2, 'X', 0x1E);
  // Row 1, column 2 is cell 82: its character is at offset 164, its attribute at 165.
  EXPECT_EQ(memory.read8(0xB800, (1 * 80 + 2) * 2), 'X');
  EXPECT_EQ(memory.read8(0xB800, (1 * 80 + 2) * 2 + 1), 0x1E);
}

TEST_F(BiosVideoTest, SetAndGetCursor) {
  go(12, 34);
  cpu::Regs regs = call(0x03);
  EXPECT_EQ(regs.dh(), 12);
  EXPECT_EQ(regs.dl(), 34);
  EXPECT_EQ(memory.read8(0x40, 0x50), 34) << "BIOS data area column";
  EXPECT_EQ(memory.read8(0x40, 0x51), 12) << "BIOS data area row";
}

TEST_F(BiosVideoTest, GetModeIsEightyColumnTextOnPageZero) {
  // BH goes in as 5, so the page 0 checked below must come from the call.
  cpu::Regs regs = call(0x0F, 0, 0x0500);
  EXPECT_EQ(regs.al(), 0x03);
  EXPECT_EQ(regs.ah(), 80);
  EXPECT_EQ(regs.bh(), 0);
}

TEST_F(BiosVideoTest, SetModeClearsAndHomesTheCursor) {
  screen.set_cell(5, 5, 'Q', 0x70);
  go(5, 6);
  call(0x00, 0x03);
  EXPECT_EQ(screen.char_at(5, 5), ' ');
  EXPECT_EQ(screen.attr_at(5, 5), 0x07);
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_col(), 0);
}

TEST_F(BiosVideoTest, WriteCharAndAttrRepeatsWithoutMovingTheCursorAndRunsOnToTheNextRow) {
  go(3, 78);
  // Four copies from column 78 fill columns 78 and 79 of row 3, then 0 and 1 of row 4.
  call(0x09, '*', 0x4F, 4);
  EXPECT_EQ(screen.row_text(3).substr(78), "**");
  EXPECT_EQ(screen.row_text(4).substr(0, 3), "** ");
  EXPECT_EQ(screen.attr_at(4, 1), 0x4F);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 78);
}

TEST_F(BiosVideoTest, WriteCharOnlyKeepsAttributes) {
  screen.set_cell(0, 0, 'a', 0x70);
  screen.set_cell(0, 1, 'b', 0x1F);
  // BL carries 07h here, and the cells must keep their 70h and 1Fh all the same.
  call(0x0A, '-', 0x07, 2);
  EXPECT_EQ(screen.row_text(0).substr(0, 2), "--");
  EXPECT_EQ(screen.attr_at(0, 0), 0x70);
  EXPECT_EQ(screen.attr_at(0, 1), 0x1F);
}

TEST_F(BiosVideoTest, ReadCharAndAttrAtTheCursor) {
  screen.set_cell(7, 9, 0xC9, 0x1E);
  go(7, 9);
  cpu::Regs regs = call(0x08);
  EXPECT_EQ(regs.al(), 0xC9);
  EXPECT_EQ(regs.ah(), 0x1E);
}

struct ScrollCase {
  const char* name;
  uint8_t function;
  uint8_t lines;
  // The row is the high byte and the column the low: 184Fh is row 24, column 79.
  uint16_t top_left, bottom_right;  // CH,CL and DH,DL
  const char* first_column;         // afterwards; '.' marks a blank with the new attribute
};

class BiosVideoScroll : public BiosVideoTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(BiosVideoScroll, MovesTheWindowAndBlanksWithTheGivenAttribute) {
  const ScrollCase& c = GetParam();
  label_rows();
  // BX = 3000h puts 30h in BH, the attribute for the lines blanked by the scroll.
  call(c.function, c.lines, 0x3000, c.top_left, c.bottom_right);
  std::string expected = c.first_column;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    // Once its attribute is checked, a '.' becomes the space that first_column gives for a blank
    // row, so the whole column can be compared at the end.
    if (expected[row] == '.') {
      EXPECT_EQ(screen.char_at(row, 0), ' ') << "row " << row;
      EXPECT_EQ(screen.attr_at(row, 0), 0x30) << "row " << row;
      expected[row] = ' ';
    }
  }
  EXPECT_EQ(first_column(), expected);
}

// In UpTwoInRows2To5 the window holds C, D, E and F; E and F move to rows 2 and 3, and rows 4 and
// 5 go blank. A count of 0 blanks the whole window, and so does one larger than its height, such
// as 9 for the three rows from 16h.
INSTANTIATE_TEST_SUITE_P(
    Windows, BiosVideoScroll,
    testing::Values(
        ScrollCase{"UpOneWholeScreen", 0x06, 1, 0x0000, 0x184F, "BCDEFGHIJKLMNOPQRSTUVWXY."},
        ScrollCase{"UpTwoInRows2To5", 0x06, 2, 0x0200, 0x054F, "ABEF..GHIJKLMNOPQRSTUVWXY"},
        ScrollCase{"DownOneFromRow3", 0x07, 1, 0x0300, 0x184F, "ABC.DEFGHIJKLMNOPQRSTUVWX"},
        ScrollCase{"ZeroLinesBlanksTheWindow", 0x06, 0, 0x0100, 0x034F, "A...EFGHIJKLMNOPQRSTUVWXY"},
        ScrollCase{"MoreLinesThanRowsBlanks", 0x07, 9, 0x1600, 0x184F, "ABCDEFGHIJKLMNOPQRSTUV..."}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 0 lies left of the window and column 40 right of it, so only 'M' moves, from row 1 to row
// 0.
TEST_F(BiosVideoTest, ScrollLeavesColumnsOutsideTheWindowAlone) {
  label_rows();
  screen.set_cell(1, 5, 'M', 0x07);
  screen.set_cell(1, 40, 'R', 0x07);
  call(0x06, 1, 0x0700, 0x0001, 0x1827);  // columns 1..39
  EXPECT_EQ(first_column(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(screen.char_at(0, 5), 'M');
  EXPECT_EQ(screen.char_at(1, 40), 'R');
}

// Teletype output: start at a cursor, write bytes, expect a cursor and text.
struct TeletypeCase {
  const char* name;
  int row, col;
  const char* bytes;
  int end_row, end_col;
  // The text is looked for at a place of its own, since a line feed or a scroll can part it from
  // the cursor.
  int text_row, text_col;
  const char* text;
};

class BiosVideoTeletype : public BiosVideoTest, public testing::WithParamInterface<TeletypeCase> {};

TEST_P(BiosVideoTeletype, WritesAndMovesAsATerminalWould) {
  const TeletypeCase& c = GetParam();
  go(c.row, c.col);
  teletype(c.bytes);
  EXPECT_EQ(screen.cursor_row(), c.end_row);
  EXPECT_EQ(screen.cursor_col(), c.end_col);
  EXPECT_EQ(screen.row_text(c.text_row).substr(c.text_col, std::string(c.text).size()), c.text);
}

// In WrapsAtColumn80, 'x' and 'y' fill columns 78 and 79 of row 6, and 'z' opens row 7 and leaves
// the cursor at column 1. LF only moves down: in LfAtBottomScrolls 'c' lands in column 2 below
// "ab", which has scrolled up to row 23.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BiosVideoTeletype,
    testing::Values(
        TeletypeCase{"Text", 0, 0, "Hello", 0, 5, 0, 0, "Hello"},
        TeletypeCase{"CrLf", 4, 10, "ab\r\ncd", 5, 2, 5, 0, "cd"},
        TeletypeCase{"BackspaceDoesNotErase", 2, 0, "abc\b\b", 2, 1, 2, 0, "abc"},
        TeletypeCase{"BackspaceStopsAtColumn0", 2, 0, "\b\bx", 2, 1, 2, 0, "x"},
        TeletypeCase{"WrapsAtColumn80", 6, 78, "xyz", 7, 1, 7, 0, "z"},
        TeletypeCase{"LfAloneKeepsTheColumn", 1, 7, "\n", 2, 7, 1, 0, " "},
        TeletypeCase{"LastCellWrapsAndScrolls", kLastRow, kLastCol, "pq", kLastRow, 1,
                     kLastRow, 0, "q"},
        TeletypeCase{"LfAtBottomScrolls", kLastRow, 0, "ab\nc", kLastRow, 3, kLastRow - 1, 0,
                     "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BiosVideoTest, TeletypeScrollMovesEveryRowUpAndKeepsAttributes) {
  label_rows();
  // Row 24 already holds 'Y'; only the attribute is new, and the scroll must carry it to row 23.
  screen.set_cell(kLastRow, 0, 'Y', 0x1E);
  go(kLastRow, 0);
  teletype("\n");
  EXPECT_EQ(first_column(), "BCDEFGHIJKLMNOPQRSTUVWXY ");
  EXPECT_EQ(screen.attr_at(kLastRow - 1, 0), 0x1E);
  go(3, 3);
  screen.set_cell(3, 3, ' ', 0x70);
  teletype("k");
  EXPECT_EQ(screen.char_at(3, 3), 'k');
  EXPECT_EQ(screen.attr_at(3, 3), 0x70) << "teletype keeps the cell's attribute";
}

TEST_F(BiosVideoTest, BelRingsAndPrintsNothing) {
  go(0, 0);
  teletype("\a");
  EXPECT_EQ(screen.bells(), 1u);
  EXPECT_EQ(screen.cursor_col(), 0);
  EXPECT_EQ(screen.char_at(0, 0), ' ');
}

TEST_F(BiosVideoTest, VersionMovesOnlyWhenSomethingChanges) {
  go(1, 1);
  uint64_t before = screen.version();
  // Setting the cursor where it already stands, or reading it, changes nothing that shows, so the
  // version must hold still.
  go(1, 1);
  call(0x03);
  EXPECT_EQ(screen.version(), before);
  teletype("x");
  EXPECT_GT(screen.version(), before);
}

}  // namespace
}  // namespace platform
