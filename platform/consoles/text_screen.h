// The PC's colour text screen as the host sees it: 80 x 25 cells of a
// character (PC character set) and an attribute, kept in video memory at
// B800:0000 (two bytes a cell, character first), and the BIOS cursor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/consoles/console.h"

namespace platform {

class FarMemory;

class TextScreen final : public Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr uint16_t kSegment = 0xB800;

  explicit TextScreen(FarMemory& memory);

  int rows() const override { return kRows; }
  int columns() const override { return kColumns; }

  uint8_t char_at(int row, int col) const override;
  uint8_t attr_at(int row, int col) const override;
  void set_cell(int row, int col, uint8_t ch, uint8_t attr);

  int cursor_row() const override;
  int cursor_col() const override;
  void set_cursor(int row, int col);

  uint64_t version() const override { return version_; }

  // A row's characters as raw PC bytes, trailing blanks kept (for tests and
  // the headless screen dump).
  std::string row_text(int row) const;

  void clear();  // blanks with attribute 0x07, cursor home

  // Moves the rows of the window (top, left)..(bottom, right) up (or down)
  // by `lines`, blanking the rows that come free with `blank_attr`;
  // `lines` 0, or as many as the window has rows, blanks the whole window.
  // The window is cut to the screen.
  void scroll_up(int top, int left, int bottom, int right, int lines, uint8_t blank_attr);
  void scroll_down(int top, int left, int bottom, int right, int lines, uint8_t blank_attr);

  // BEL written through the BIOS: the host rings the user's bell.
  void ring() { ++bells_; ++version_; }
  uint64_t bells() const override { return bells_; }

 private:
  static uint16_t cell_offset(int row, int col) { return uint16_t((row * kColumns + col) * 2); }
  void copy_row_part(int from_row, int to_row, int left, int right);
  void blank_row_part(int row, int left, int right, uint8_t attr);

  FarMemory& memory_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  uint64_t version_ = 0;
  uint64_t bells_ = 0;
};

}  // namespace platform
