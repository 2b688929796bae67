/*
 * Keeps the text screen's cells in emulated memory, a character byte followed by its attribute
 * byte, so reads fetch from there and no second copy is held. Clearing and scrolling are built
 * from row-part helpers that end in set_cell, which drops off-screen writes and raises the version
 * for real changes. The cursor is held in members and mirrored to the BIOS data area.
 */
#include "platform/consoles/text_screen.h"

#include <algorithm>

#include "platform/firmware/bios_data_area.h"
#include "platform/cpu/far_memory.h"

namespace platform {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kNormalAttr = 0x07;

}  // namespace

TextScreen::TextScreen(FarMemory& memory) : memory_(memory) {}

// Does no range check, unlike set_cell, so the caller must pass a cell on the screen.
uint8_t TextScreen::char_at(int row, int col) const {
  return memory_.read8(kSegment, cell_offset(row, col));
}

uint8_t TextScreen::attr_at(int row, int col) const {
  return memory_.read8(kSegment, uint16_t(cell_offset(row, col) + 1));
}

void TextScreen::set_cell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kColumns) return;
  // Rewriting a cell with what it already holds leaves the version alone, so it causes no redraw.
  if (char_at(row, col) == ch && attr_at(row, col) == attr) return;
  memory_.write8(kSegment, cell_offset(row, col), ch);
  memory_.write8(kSegment, uint16_t(cell_offset(row, col) + 1), attr);
  ++version_;
}

int TextScreen::cursor_row() const { return cursor_row_; }
int TextScreen::cursor_col() const { return cursor_col_; }

// The BIOS keeps page 0's cursor in its data area too, where programs read it.
void TextScreen::set_cursor(int row, int col) {
  row = std::clamp(row, 0, kRows - 1);
  col = std::clamp(col, 0, kColumns - 1);
  // Written before the unchanged test, so a value a program stored there is replaced even when the
  // cursor stays put. Column goes first: row 3, column 10 reads back as the word 0x030A.
  memory_.write8(bda::kSegment, bda::kCursorPosition, uint8_t(col));
  memory_.write8(bda::kSegment, bda::kCursorPosition + 1, uint8_t(row));
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  ++version_;
}

std::string TextScreen::row_text(int row) const {
  std::string text(kColumns, ' ');
  for (int col = 0; col < kColumns; ++col) text[col] = char(char_at(row, col));
  return text;
}

void TextScreen::clear() {
  for (int row = 0; row < kRows; ++row) blank_row_part(row, 0, kColumns - 1, kNormalAttr);
  cursor_row_ = -1;  // so that set_cursor writes the data area and counts a change
  set_cursor(0, 0);
}

void TextScreen::copy_row_part(int from_row, int to_row, int left, int right) {
  for (int col = left; col <= right; ++col) {
    set_cell(to_row, col, char_at(from_row, col), attr_at(from_row, col));
  }
}

void TextScreen::blank_row_part(int row, int left, int right, uint8_t attr) {
  for (int col = left; col <= right; ++col) set_cell(row, col, kBlank, attr);
}

void TextScreen::scroll_up(int top, int left, int bottom, int right, int lines, uint8_t blank_attr) {
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // Zero, negative or oversized counts blank the whole window, since the copy loop then has no
  // rows.
  if (lines <= 0 || lines > height) lines = height;
  // Runs top down so each source row is read before it is overwritten. With rows 5 to 9 and 2
  // lines, rows 5 to 7 take 7 to 9, then 8 and 9 are blanked.
  for (int row = top; row <= bottom - lines; ++row) copy_row_part(row + lines, row, left, right);
  for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row_part(row, left, right, blank_attr);
}

void TextScreen::scroll_down(int top, int left, int bottom, int right, int lines, uint8_t blank_attr) {
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  // Runs bottom up for the same reason: with rows 5 to 9 and 2 lines, 9 takes 7, 8 takes 6, 7
  // takes 5, and 5 and 6 are blanked.
  for (int row = bottom; row >= top + lines; --row) copy_row_part(row - lines, row, left, right);
  for (int row = top; row < top + lines; ++row) blank_row_part(row, left, right, blank_attr);
}

}  // namespace platform
