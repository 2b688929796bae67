// The Rainbow's VT100-style console: 24 rows of 80 columns, written byte by
// byte through the firmware. The sequences it knows:
//
//   ESC [ r ; c H or f   cursor to row r, column c (from 1; missing is 1)
//   ESC [ n A B C D      cursor up, down, right, left by n (missing is 1)
//   ESC [ n J            erase: 0 to the end of the screen, 1 from its
//                        start, 2 all of it
//   ESC [ n K            erase in the line likewise
//   ESC [ n L, M         insert, delete n lines at the cursor's row
//   ESC [ ... m          0 normal, 1 bold, 7 reverse video
//   ESC [ t ; b r        scrolling region rows t..b (all rows without them)
//   ESC ( c, ESC ) c     G0, G1 character set: 0 DEC special graphics,
//                        B (or anything else) ASCII
//   SO, SI               text from G1, from G0
//   ESC 7, ESC 8         save, restore cursor and attributes
//   ESC D, E, M          index, next line, reverse index
//   ESC c                reset to power-on
//   ESC <                ANSI mode, the only one this console has
//
// CR, LF (VT and FF too), BS, HT (every 8 columns) and BEL act as on a
// terminal; other controls and sequences change nothing. Text wraps at the
// right edge as soon as the last column is written, as the PC's teletype
// output does, which the program's own screen tracking counts on. The
// special graphics show as the PC character set's line and symbol glyphs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/consoles/cell_grid.h"

namespace platform {

class Vt100Console {
 public:
  static constexpr int kRows = 24;
  static constexpr int kColumns = 80;

  Vt100Console();

  void write(uint8_t byte);
  void reset();  // ESC c: power-on state

  const CellGrid& grid() const { return grid_; }
  CellGrid& grid() { return grid_; }  // the host's view of it

 private:
  enum class State { ground, escape, csi, designate_g0, designate_g1 };

  void control(uint8_t byte);
  void escape(uint8_t byte);
  void csi_byte(uint8_t byte);
  void csi(uint8_t final_byte);
  void print(uint8_t byte);

  int param(size_t index, int missing) const;  // 0 counts as missing
  void cursor_position();
  void cursor_move(int rows, int cols);
  void erase_display(int how);
  void erase_line(int how);
  void insert_lines(int count);
  void delete_lines(int count);
  void select_graphic_rendition();
  void set_scrolling_region();
  void line_feed();
  void reverse_index();
  void tab();
  void save_cursor();
  void restore_cursor();

  CellGrid grid_{kRows, kColumns};
  State state_ = State::ground;
  std::vector<int> params_;
  bool private_marker_ = false;
  uint8_t attr_ = CellGrid::kNormal;
  bool g_graphics_[2] = {false, false};  // G0, G1 hold DEC special graphics
  int shift_ = 0;                        // 0: G0 in use (SI), 1: G1 (SO)
  int top_ = 0;
  int bottom_ = kRows - 1;
  struct Saved {
    int row = 0;
    int col = 0;
    uint8_t attr = CellGrid::kNormal;
  } saved_;
};

}  // namespace platform
