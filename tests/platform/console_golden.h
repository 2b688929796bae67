// Golden cases for the consoles: bytes written, then the cursor, the rows
// (trailing blanks dropped) and which cells show in reverse video. Every
// row not listed must be blank and in normal video.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/consoles/cell_grid.h"

namespace platform {

struct GoldenRow {
  int row;
  std::string text;  // PC bytes
};

// A row's attributes: 'R' reverse, '.' normal, trailing normal cells dropped.
struct GoldenAttrs {
  int row;
  std::string marks;
};

struct ConsoleGolden {
  const char* name;
  std::string push;
  int cursor_row;
  int cursor_col;
  std::vector<GoldenRow> rows = {};
  std::vector<GoldenAttrs> reverse = {};
  uint64_t bells = 0;
};

inline void PrintTo(const ConsoleGolden& g, std::ostream* os) { *os << g.name; }

inline std::string trimmed_row(const CellGrid& grid, int row) {
  std::string text = grid.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::string attr_marks(const CellGrid& grid, int row) {
  std::string marks;
  for (int col = 0; col < grid.columns(); ++col) {
    marks.push_back(grid.at(row, col).attr == CellGrid::kReverse ? 'R' : '.');
  }
  while (!marks.empty() && marks.back() == '.') marks.pop_back();
  return marks;
}

inline void check_console(const ConsoleGolden& g, const CellGrid& grid) {
  SCOPED_TRACE(g.name);
  for (int row = 0; row < grid.rows(); ++row) {
    std::string want;
    for (const GoldenRow& r : g.rows)
      if (r.row == row) want = r.text;
    std::string want_marks;
    for (const GoldenAttrs& a : g.reverse)
      if (a.row == row) want_marks = a.marks;
    EXPECT_EQ(trimmed_row(grid, row), want) << "row " << row;
    EXPECT_EQ(attr_marks(grid, row), want_marks) << "attributes of row " << row;
  }
  EXPECT_EQ(grid.cursor_row(), g.cursor_row) << "cursor row";
  EXPECT_EQ(grid.cursor_col(), g.cursor_col) << "cursor column";
  EXPECT_EQ(grid.bells(), g.bells);
}

}  // namespace platform
