// Golden cases: bytes pushed through display_byte, then the cursor, the
// rows and the bytes sent that must follow. Every row not listed must be
// blank, and a repaint of all rows from the copy must leave the console's
// cells and cursor as they were.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/screen_script.h"

namespace screen_test {

struct Row {
  int row;
  std::string text;  // trailing blanks dropped
};

struct Golden {
  const char* name;
  std::string push;
  Cursor cursor;
  std::vector<Row> rows = {};
  // Rows whose copy holds more than the console can show (the bottom-right
  // cell, which the console cannot write without scrolling).
  std::vector<Row> copy_rows = {};
  std::string sent = "";
  TerminalType mode = TerminalType::VT102;
  uint16_t scroll_top = 0;
  uint16_t scroll_bottom = 24;
  uint64_t bells = 0;
};

inline void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

inline std::string expected_row(const std::vector<Row>& rows, int r, const std::string& otherwise) {
  for (const Row& row : rows)
    if (row.row == r) return row.text;
  return otherwise;
}

inline void check_golden(const Golden& g) {
  SCOPED_TRACE(g.name);
  const ScriptResult r = run_script(g.push, g.mode);
  ASSERT_EQ(r.console.size(), size_t(kRows));
  for (int row = 0; row < kRows; ++row) {
    const std::string want = expected_row(g.rows, row, "");
    EXPECT_EQ(trimmed(r.console[row]), want) << "console row " << row;
    EXPECT_EQ(r.copy[row], expected_row(g.copy_rows, row, want)) << "copy row " << row;
    EXPECT_EQ(r.repainted[row], r.console[row]) << "repaint changed row " << row;
  }
  EXPECT_EQ(r.cursor, g.cursor) << "emulated cursor " << r.cursor.row << "," << r.cursor.col;
  EXPECT_EQ(r.console_cursor, g.cursor) << "console cursor " << r.console_cursor.row << ","
                                        << r.console_cursor.col;
  EXPECT_EQ(r.console_cursor_repainted, g.cursor) << "console cursor after repaint";
  EXPECT_EQ(r.scroll_top, g.scroll_top);
  EXPECT_EQ(r.scroll_bottom, g.scroll_bottom);
  EXPECT_EQ(r.sent, g.sent);
  EXPECT_EQ(r.bells, g.bells);
}

inline std::string label_rows(int first, int last) {
  std::string bytes;
  for (int r = first; r <= last; ++r) bytes += at(r, "r" + std::to_string(r));
  return bytes;
}

inline std::string repeat(char c, int n) { return std::string(size_t(n), c); }

}  // namespace screen_test

#define GOLDEN_SUITE(suite, table)                                                    \
  class suite : public ::testing::TestWithParam<::screen_test::Golden> {};            \
  TEST_P(suite, Script) { ::screen_test::check_golden(GetParam()); }                  \
  INSTANTIATE_TEST_SUITE_P(Cases, suite, ::testing::ValuesIn(table),                  \
                           [](const ::testing::TestParamInfo<::screen_test::Golden>& i) { \
                             return std::string(i.param.name);                        \
                           })
