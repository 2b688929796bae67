/*
 * Drives a grid of 24 text rows and a status row from a byte stream. write() is a state machine:
 * in ground a byte is printed or obeyed, and the byte after an escape either acts at once or sets
 * a state that takes the next one or two bytes as operands. The status row is kept apart:
 * scrolling and ESC E stop at row 23, and relative cursor moves neither enter nor leave it.
 */
#include "platform/consoles/escape_console.h"

namespace platform {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCoordinateBias = 32;
constexpr int kTabWidth = 8;

}  // namespace

EscapeConsole::EscapeConsole() { reset(); }

// Clearing the whole grid includes the status row, which clear_screen() leaves alone. The grid's
// version and bell count carry on from their old values.
void EscapeConsole::reset() {
  grid_.clear();
  state_ = State::ground;
  pending_row_ = 0;
  attr_ = CellGrid::kNormal;
  wrap_ = true;
  status_line_ = false;
  cursor_hidden_ = false;
  cr_feeds_line_ = false;
  lf_returns_ = false;
}

void EscapeConsole::write(uint8_t byte) {
  switch (state_) {
    case State::ground:
      if (byte == kEscape) {
        state_ = State::escape;
      } else if (byte < 0x20) {
        control(byte);
      } else {
        print(byte);
      }
      return;
    case State::escape:
      // Ground is set first because escape() may replace it with a state that waits for operands;
      // set afterwards, it would cancel ESC Y, ESC x and ESC y.
      state_ = State::ground;
      escape(byte);
      return;
    case State::row:
      // A byte here is a coordinate whatever its value: 37 gives row 5, and an escape byte (27)
      // gives -5, which go_to() later ignores.
      pending_row_ = byte - kCoordinateBias;
      state_ = State::column;
      return;
    case State::column:
      state_ = State::ground;
      go_to(pending_row_, byte - kCoordinateBias);
      return;
    case State::set_mode:
    case State::reset_mode:
      // state_ is compared before it returns to ground, since it alone tells ESC x from ESC y.
      set_mode(byte, state_ == State::set_mode);
      state_ = State::ground;
      return;
  }
}

void EscapeConsole::control(uint8_t byte) {
  switch (byte) {
    case '\r': return carriage_return();
    case '\n': return line_feed();
    case '\b': return back_space();
    case '\t': return tab();
    case 0x07: return grid_.ring();
    default: return;  // NUL, SO, SI and the rest show nothing
  }
}

void EscapeConsole::escape(uint8_t byte) {
  const int row = grid_.cursor_row(), col = grid_.cursor_col();
  // The lower limit for ESC B is row 23 in the text and the status row itself when the cursor is
  // already there, so the cursor cannot step down into it.
  const int last_row = row == kStatusRow ? kStatusRow : kRows - 1;
  switch (byte) {
    case 'Y': state_ = State::row; return;                               // direct cursor address
    case 'A': if (row > 0 && row < kStatusRow) grid_.set_cursor(row - 1, col); return;  // up
    case 'B': if (row < last_row) grid_.set_cursor(row + 1, col); return;  // down
    case 'C': if (col < kColumns - 1) grid_.set_cursor(row, col + 1); return;  // right
    case 'D': if (col > 0) grid_.set_cursor(row, col - 1); return;       // left
    case 'H': grid_.set_cursor(0, 0); return;                            // home
    case 'E': clear_screen(); return;                                    // clear the screen
    case 'J': erase_to_end_of_screen(); return;                         // erase to end of page
    case 'K': grid_.erase_from(row, col); return;                       // erase to end of line
    case 'L': if (row < kRows) grid_.insert_row(row, kRows - 1); return;  // insert line
    case 'M': if (row < kRows) grid_.delete_row(row, kRows - 1); return;  // delete line
    case 'p': attr_ = CellGrid::kReverse; return;                        // reverse video on
    case 'q': attr_ = CellGrid::kNormal; return;                         // reverse video off
    case 'v': wrap_ = true; return;                                      // wrap at end of line
    case 'w': wrap_ = false; return;                                     // discard at end of line
    case 'x': state_ = State::set_mode; return;                          // set mode
    case 'y': state_ = State::reset_mode; return;                        // reset mode
    case 'z': reset(); return;                                           // reset to power-on
    case '2': return;                                                    // key click off
    default: return;
  }
}

void EscapeConsole::set_mode(uint8_t mode, bool on) {
  switch (mode) {
    case '1':
      status_line_ = on;
      // Switching the line off erases its text and moves a cursor standing there up to row 23 in
      // the same column, so that later text does not land on a row that is off.
      if (!on) {
        grid_.erase_from(kStatusRow, 0);
        if (grid_.cursor_row() == kStatusRow) grid_.set_cursor(kRows - 1, grid_.cursor_col());
      }
      return;
    case '4': return;  // cursor shape: the host terminal's own
    case '5': cursor_hidden_ = on; return;
    case '8': cr_feeds_line_ = on; return;
    case '9': lf_returns_ = on; return;
    default: return;
  }
}

// Addresses outside the screen (the status line while it is off) are
// ignored, as the terminal does.
void EscapeConsole::go_to(int row, int col) {
  const bool on_screen = (row >= 0 && row < kRows) || (row == kStatusRow && status_line_);
  if (!on_screen || col < 0 || col >= kColumns) return;
  grid_.set_cursor(row, col);
}

void EscapeConsole::print(uint8_t byte) {
  const int row = grid_.cursor_row(), col = grid_.cursor_col();
  grid_.put(row, col, CellGrid::Cell{byte, attr_});
  if (col < kColumns - 1) {
    grid_.set_cursor(row, col + 1);
  } else if (wrap_ && row != kStatusRow) {
    grid_.set_cursor(row, 0);
    line_feed();
  }
}

void EscapeConsole::carriage_return() {
  grid_.set_cursor(grid_.cursor_row(), 0);
  if (cr_feeds_line_) line_feed();
}

// The status line is a line of its own: feeding a line there stays on it.
void EscapeConsole::line_feed() {
  const int row = grid_.cursor_row();
  if (row == kStatusRow) return;
  if (row == kRows - 1) {
    // At the bottom the text moves up and the cursor stays on row 23; ending the range there keeps
    // the status row still.
    grid_.delete_row(0, kRows - 1);
  } else {
    grid_.set_cursor(row + 1, grid_.cursor_col());
  }
  if (lf_returns_) grid_.set_cursor(grid_.cursor_row(), 0);
}

void EscapeConsole::back_space() {
  if (grid_.cursor_col() > 0) grid_.set_cursor(grid_.cursor_row(), grid_.cursor_col() - 1);
}

void EscapeConsole::tab() {
  // Column 8 goes on to 16, while column 72 would reach 80 and is cut to 79.
  const int next = (grid_.cursor_col() / kTabWidth + 1) * kTabWidth;
  grid_.set_cursor(grid_.cursor_row(), next < kColumns ? next : kColumns - 1);
}

void EscapeConsole::clear_screen() {
  for (int r = 0; r < kRows; ++r) grid_.erase_from(r, 0);
  grid_.set_cursor(0, 0);
}

void EscapeConsole::erase_to_end_of_screen() {
  const int row = grid_.cursor_row();
  grid_.erase_from(row, grid_.cursor_col());
  // From the status row only the rest of that row is erased, and the text above it stays.
  if (row == kStatusRow) return;
  for (int r = row + 1; r < kRows; ++r) grid_.erase_from(r, 0);
}

}  // namespace platform
