/*
 * Stores a console's cells and cursor and counts their changes. Erasing and row moves are built on
 * put(), and homing on set_cursor(), so the bounds and version_ are looked after in those two.
 * Writing a cell's own value again leaves version_ alone, which spares the host a redraw.
 */
#include "platform/consoles/cell_grid.h"

#include <algorithm>

namespace platform {

CellGrid::CellGrid(int rows, int columns) : rows_(rows), columns_(columns), cells_(size_t(rows) * size_t(columns)) {}

void CellGrid::put(int row, int col, Cell cell) {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return;
  Cell& at = cells_[index(row, col)];
  if (at == cell) return;
  at = cell;
  ++version_;
}

void CellGrid::set_cursor(int row, int col) {
  row = std::clamp(row, 0, rows_ - 1);
  col = std::clamp(col, 0, columns_ - 1);
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  ++version_;
}

void CellGrid::erase_from(int row, int col) {
  for (int c = std::max(col, 0); c < columns_; ++c) put(row, c, Cell{});
}

void CellGrid::clear() {
  for (int row = 0; row < rows_; ++row) erase_from(row, 0);
  set_cursor(0, 0);
}

void CellGrid::insert_row(int top, int bottom) {
  if (top < 0 || top > bottom || bottom >= rows_) return;
  // Copying starts at the bottom so that each row is read before it is overwritten; from the top
  // down, the first row would fill the whole range.
  for (int row = bottom; row > top; --row) {
    for (int col = 0; col < columns_; ++col) put(row, col, at(row - 1, col));
  }
  erase_from(top, 0);
}

void CellGrid::delete_row(int top, int bottom) {
  if (top < 0 || top > bottom || bottom >= rows_) return;
  for (int row = top; row < bottom; ++row) {
    for (int col = 0; col < columns_; ++col) put(row, col, at(row + 1, col));
  }
  erase_from(bottom, 0);
}

std::string CellGrid::row_text(int row) const {
  std::string text;
  for (int col = 0; col < columns_; ++col) text.push_back(char(at(row, col).ch));
  return text;
}

}  // namespace platform
