// The screen of a terminal-like console: rows of cells, each a character
// of the PC character set and a PC text attribute (0x07 normal, 0x70
// reverse video), a cursor, and a bell count. Consoles that are driven by
// escape sequences keep their screen here; the host shows it as it shows
// the PC's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/consoles/console.h"

namespace platform {

class CellGrid final : public Console {
 public:
  static constexpr uint8_t kNormal = 0x07;
  static constexpr uint8_t kReverse = 0x70;

  struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = kNormal;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  CellGrid(int rows, int columns);

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  uint8_t char_at(int row, int col) const override { return at(row, col).ch; }
  uint8_t attr_at(int row, int col) const override { return at(row, col).attr; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  void put(int row, int col, Cell cell);

  int cursor_row() const override { return cursor_row_; }
  int cursor_col() const override { return cursor_col_; }
  void set_cursor(int row, int col);  // kept inside the grid

  // Blanks (normal attribute) from `col` to the end of the row.
  void erase_from(int row, int col);
  void clear();  // every cell blank, cursor home
  // Rows top..bottom move down (insert) or up (delete) by one; the row
  // that comes free is blank.
  void insert_row(int top, int bottom);
  void delete_row(int top, int bottom);

  void ring() { ++bells_; ++version_; }
  uint64_t bells() const override { return bells_; }
  // Bumped by every change of a cell or of the cursor.
  uint64_t version() const override { return version_; }

  // One row's characters as PC bytes, all its cells.
  std::string row_text(int row) const;

 private:
  size_t index(int row, int col) const { return size_t(row) * size_t(columns_) + size_t(col); }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  uint64_t bells_ = 0;
  uint64_t version_ = 0;
};

}  // namespace platform
