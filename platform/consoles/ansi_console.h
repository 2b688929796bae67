// An ANSI console: 25 rows of 80 cells fed byte by byte (DOS fast console
// output and DOS's CON), interpreting the cursor, erase, line and attribute
// sequences of an ANSI console driver of the time.
//
// Text is written at the cursor, which moves right; after the last column
// the cursor goes to the start of the next line at once (scrolling at the
// bottom) while wrap mode is on, and stays on the last column (each new
// character overwriting it) while it is off. Wrap is off at power-on;
// ESC [7h switches it on, ESC [7l off (also with a "=" or "?" marker).
// BEL rings, BS moves left, TAB goes to the next multiple of 8, LF moves
// down (scrolling at the bottom), CR to column 0; every other byte is a
// character of the PC set.
//
// Sequences: ESC [ then parameters (decimal numbers separated by ";",
// optionally after one "=" or "?") and one final byte. Known finals:
//   H f   cursor to row;column (from 1; default 1; kept on the screen)
//   A B C D   cursor up, down, right, left by n (default 1)
//   J     erase in display: 0 to the end, 1 to the cursor, 2 all and home
//   K     erase in line: 0 to the end, 1 to the cursor, 2 the whole line
//   L M   insert, delete n lines at the cursor row (down to the last row)
//   m     attributes: 0 normal, 1 bold, 4 underline, 5 blink, 7 reverse,
//         8 hidden, 30-37 and 40-47 colours
//   h l   modes (7: wrap)
//   s u   save, restore the cursor
//   < >   serial port select: 0 < is the first port, 0 > the second
// Any other final byte ends its sequence and is otherwise ignored, as is
// any byte after a lone ESC; a control character inside a sequence ends
// it and then acts as usual. Nothing in a sequence is ever shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/consoles/cell_grid.h"
#include "platform/consoles/console.h"

namespace platform {

class AnsiConsole final : public Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr uint8_t kNormalAttribute = 0x07;

  AnsiConsole() { reset(); }

  void write(uint8_t byte);
  void reset();  // power-on: blank, cursor home, wrap off, normal attribute

  // Told the port of each port-select sequence (0 first, 1 second).
  std::function<void(int port)> port_selected;

  bool wrap() const { return wrap_; }
  uint8_t attribute() const { return attribute_; }
  std::string row_text(int row) const { return grid_.row_text(row); }  // raw PC bytes, for tests

  // Console: the cells, cursor and bell are the grid's.
  int rows() const override { return kRows; }
  int columns() const override { return kColumns; }
  uint8_t char_at(int row, int col) const override { return grid_.char_at(row, col); }
  uint8_t attr_at(int row, int col) const override { return grid_.attr_at(row, col); }
  int cursor_row() const override { return grid_.cursor_row(); }
  int cursor_col() const override { return grid_.cursor_col(); }
  uint64_t version() const override { return grid_.version(); }
  uint64_t bells() const override { return grid_.bells(); }

 private:
  enum class State { text, escape, sequence };
  static constexpr int kMostParameters = 16;
  static constexpr int kLargestParameter = 9999;

  void text_byte(uint8_t byte);
  void sequence_byte(uint8_t byte);
  void perform(uint8_t final_byte);
  int parameter(int index, int if_absent) const;

  void put(uint8_t ch);
  void line_feed();
  void move_to(int row, int col);
  void blank(int row, int from_col, int to_col);  // in the current attribute; to_col exclusive
  void insert_lines(int count);
  void delete_lines(int count);
  void set_attributes();

  CellGrid grid_{kRows, kColumns};
  int saved_row_ = 0;
  int saved_col_ = 0;
  uint8_t attribute_ = kNormalAttribute;
  bool wrap_ = false;

  State state_ = State::text;
  std::array<int, kMostParameters> parameters_{};
  int parameter_count_ = 0;  // parameters begun so far
  bool parameter_digits_ = false;  // the current one has digits
};

}  // namespace platform
