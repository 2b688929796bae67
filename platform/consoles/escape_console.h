// The escape-sequence console of the escape-console machine: 24 rows of 80
// columns plus a status line below them, written byte by byte (DOS fast
// console output). Printable bytes show in the PC character set; the
// sequences are
//
//   ESC Y r c   cursor to row r - 32, column c - 32 (row 24: the status
//               line, while it is on)
//   ESC A B C D cursor up, down, right, left     ESC H   cursor home
//   ESC E       clear the screen                 ESC J   erase to end of screen
//   ESC K       erase to end of line             ESC L   insert line
//   ESC M       delete line                      ESC p q reverse video on, off
//   ESC v w     wrap at the right edge on, off   ESC z   reset to power-on
//   ESC x n     set mode n, ESC y n reset it: 1 status line, 4 block cursor,
//               5 cursor hidden, 8 CR also feeds a line, 9 LF also returns
//   ESC 2       keyboard click off (nothing to see)
//   SO, SI      the console has one character set: both select it
//
// CR, LF, BS, HT (every 8 columns) and BEL act as on a terminal; other
// control bytes and unknown sequences change nothing. Insert and delete
// line work on the 24 rows; the status line never scrolls.
#pragma once

#include <cstdint>

#include "platform/consoles/cell_grid.h"

namespace platform {

class EscapeConsole {
 public:
  static constexpr int kRows = 24;
  static constexpr int kColumns = 80;
  static constexpr int kStatusRow = 24;
  static constexpr int kShownRows = kStatusRow + 1;  // as the host shows it

  EscapeConsole();

  void write(uint8_t byte);
  void reset();  // ESC z: power-on state

  const CellGrid& grid() const { return grid_; }
  CellGrid& grid() { return grid_; }  // the host's view of it
  bool status_line_on() const { return status_line_; }
  bool cursor_hidden() const { return cursor_hidden_; }
  bool wraps() const { return wrap_; }

 private:
  enum class State { ground, escape, row, column, set_mode, reset_mode };

  void control(uint8_t byte);
  void escape(uint8_t byte);
  void print(uint8_t byte);
  void set_mode(uint8_t mode, bool on);
  void go_to(int row, int col);

  void carriage_return();
  void line_feed();
  void back_space();
  void tab();
  void clear_screen();
  void erase_to_end_of_screen();

  CellGrid grid_{kShownRows, kColumns};
  State state_ = State::ground;
  int pending_row_ = 0;
  uint8_t attr_ = CellGrid::kNormal;
  bool wrap_ = true;
  bool status_line_ = false;
  bool cursor_hidden_ = false;
  bool cr_feeds_line_ = false;
  bool lf_returns_ = false;
};

}  // namespace platform
