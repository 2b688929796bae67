// The screen copy on its own: its size limits, the retained lines that a
// scroll from row 0 feeds, and the marking of unwritten lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "screen/screen.h"
#include "screen/screen_copy.h"

namespace {

// A copy of a small screen (4 columns, 3 rows) over a block of `lines` lines.
class SmallCopy : public ::testing::Test {
 protected:
  void make(uint16_t lines) {
    saved_ = screen_geometry;
    screen_geometry.columns = 4;
    screen_geometry.rows = 3;
    screen_geometry.last_row = 2;
    // make(6) allocates 27 bytes: six lines of 4 and 3 left over. The 0xEE filling shows whether
    // anything wrote beyond the lines in use.
    block_.assign(size_t(lines) * 4 + 3, 0xEE);  // 3 bytes too few for another line
    screen_copy_init(block_.data(), uint16_t(block_.size()));
    // Only the three screen rows are cleared; retained lines keep their unwritten mark.
    for (uint16_t r = 0; r < 3; ++r) copy_clear_from(r, 0);
  }
  void TearDown() override { screen_geometry = saved_; }

  // Copies no terminating zero and does not clear the rest of the row, so text must fit in 4
  // cells.
  void write(uint16_t row, const char* text) { std::memcpy(copy_row_for_writing(row), text, std::strlen(text)); }
  std::string row(uint16_t r) { return text_of(screen_copy_row(r)); }
  std::string retained(int back) {  // 1: the most recent retained line
    // Retained lines sit just before row 0's entry, so `back` must not exceed copy_entry(0).
    return text_of(screen_copy.lines[copy_entry(0) - back]);
  }
  static std::string text_of(const uint8_t* cells) {
    std::string text;
    for (int c = 0; c < 4 && cells[c] != 0; ++c) text.push_back(char(cells[c]));
    return text;
  }

  ScreenGeometry saved_;
  std::vector<uint8_t> block_;
};

TEST_F(SmallCopy, TakesWholeLinesOfTheBlockUpTo500) {
  make(6);
  EXPECT_EQ(screen_copy.line_count, 6);
  EXPECT_EQ(block_.back(), 0xEE) << "the bytes after the last whole line are not used";
  make(700);
  EXPECT_EQ(screen_copy.line_count, 500);
  EXPECT_EQ(block_[500 * 4], 0xEE);
}

TEST_F(SmallCopy, ScrollFromRowZeroKeepsTheLeavingLinesAndReusesTheOldest) {
  make(5);  // two retained lines
  write(0, "aaaa");
  write(1, "b");
  write(2, "c");
  copy_rotate_up(0, 2);
  EXPECT_EQ(row(0), "b");
  EXPECT_EQ(row(1), "c");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(retained(1), "aaaa");
  // A row blanked by a scroll counts as empty, not as unwritten.
  EXPECT_TRUE(copy_row_unwritten(0) == false && copy_row_unwritten(2) == false);
  write(2, "d");
  copy_rotate_up(0, 2);
  // After three scrolls in all, aaaa, b and c have left the screen, but five lines less three rows
  // leave room for only two of them.
  copy_rotate_up(0, 2);
  EXPECT_EQ(retained(1), "c");
  EXPECT_EQ(retained(2), "b") << "the oldest, aaaa, was reused";
  EXPECT_EQ(row(0), "d");
}

TEST_F(SmallCopy, ScrollFromALowerRowAndScrollDownLeaveRetainedLinesAlone) {
  make(4);
  write(0, "a");
  write(1, "b");
  write(2, "c");
  // Here b leaves from row 1, not row 0, so it is dropped rather than retained.
  copy_rotate_up(1, 2);
  EXPECT_EQ(row(0), "a");
  EXPECT_EQ(row(1), "c");
  EXPECT_EQ(row(2), "");
  copy_rotate_down(0, 2);
  EXPECT_EQ(row(0), "");
  EXPECT_EQ(row(1), "a");
  EXPECT_EQ(row(2), "c");
  EXPECT_TRUE(copy_row_unwritten(0) == false);
  EXPECT_EQ(screen_copy.lines[0][0], 0xFF) << "the retained line is still unwritten";
}

TEST_F(SmallCopy, UnwrittenLinesBecomeEmptyWhenWritten) {
  make(3);
  copy_mark_all_unwritten();
  EXPECT_TRUE(copy_row_unwritten(1));
  EXPECT_EQ(screen_copy_row(1)[0], 0xFF);
  copy_row_for_writing(1)[2] = 'x';
  EXPECT_FALSE(copy_row_unwritten(1));
  // All four cells are compared directly because row() would stop at the first zero. Writing one
  // cell must have turned the others from the unwritten mark to zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_copy_row(1)), 4), std::string("\0\0x\0", 4));
}

}  // namespace
