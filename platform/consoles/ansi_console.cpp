/*
 * Turns a byte stream into changes of a cell grid through a three-state parser. write() hands each
 * byte to the text handler, the escape step or the sequence collector according to state_, and a
 * final byte sends the gathered parameters to perform(). Cursor moves go through the grid, which
 * clamps them, so the handlers may compute positions off the screen. Text, erased cells and freed
 * lines take the one current attribute, which lasts until an m sequence or reset() changes it.
 */
#include "platform/consoles/ansi_console.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint8_t kBel = 0x07, kBs = 0x08, kTab = 0x09, kLf = 0x0A, kCr = 0x0D, kEsc = 0x1B;
constexpr int kTabWidth = 8;
constexpr int kWrapMode = 7;

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan,
// white) as PC attribute colours.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kBold = 0x08, kBlink = 0x80;
constexpr uint8_t kUnderlineForeground = 0x01;  // blue, the colour screen's underline

}  // namespace

void AnsiConsole::reset() {
  grid_.clear();
  saved_row_ = saved_col_ = 0;
  attribute_ = kNormalAttribute;
  wrap_ = false;
  state_ = State::text;
  parameter_count_ = 0;
}

void AnsiConsole::write(uint8_t byte) {
  switch (state_) {
    case State::text:
      return text_byte(byte);
    case State::escape:
      if (byte == '[') {
        state_ = State::sequence;
        // The slots must start at zero because sequence_byte() builds each number onto what its
        // slot already holds.
        parameters_.fill(0);
        parameter_count_ = 0;
        parameter_digits_ = false;
      } else if (byte == kEsc) {
        // a new escape: stay here
      } else if (byte < 0x20) {
        state_ = State::text;
        text_byte(byte);
      } else {
        state_ = State::text;  // ESC and one unknown byte: both dropped
      }
      return;
    case State::sequence:
      return sequence_byte(byte);
  }
}

void AnsiConsole::text_byte(uint8_t byte) {
  const int row = cursor_row(), col = cursor_col();
  switch (byte) {
    case kBel: grid_.ring(); return;
    case kBs: if (col > 0) move_to(row, col - 1); return;
    // From column 75 the next stop would be 80, which is cut to 79; a tab neither wraps nor
    // scrolls.
    case kTab: move_to(row, std::min((col / kTabWidth + 1) * kTabWidth, kColumns - 1)); return;
    case kLf: line_feed(); return;
    case kCr: move_to(row, 0); return;
    case kEsc: state_ = State::escape; return;
    default: put(byte); return;
  }
}

void AnsiConsole::sequence_byte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    int& value = parameters_[size_t(parameter_count_ - 1)];
    // The cap is applied at every digit, so a long run of digits cannot overflow: 9999 followed by
    // 9 gives 99999, stored as 9999 again.
    value = std::min(value * 10 + (byte - '0'), kLargestParameter);
    parameter_digits_ = true;
    return;
  }
  if (byte == ';') {
    // A leading separator counts an empty first parameter, so ESC [;5H reads it as the default 1
    // and moves to row 0, column 4.
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ < kMostParameters) ++parameter_count_;
    parameter_digits_ = false;
    return;
  }
  if ((byte == '=' || byte == '?') && parameter_count_ == 0 && !parameter_digits_) return;
  if (byte == kEsc) {
    state_ = State::escape;
    return;
  }
  // The sequence is over before its effect runs, so a control character or a port_selected
  // callback finds the parser back in text.
  state_ = State::text;
  if (byte < 0x20) {
    text_byte(byte);
    return;
  }
  perform(byte);
}

// A zero counts as absent, so ESC [0A still moves up one row. Callers for which 0 has a meaning of
// its own, such as J, K and m, pass 0 as the default.
int AnsiConsole::parameter(int index, int if_absent) const {
  if (index >= parameter_count_) return if_absent;
  int value = parameters_[size_t(index)];
  return value == 0 ? if_absent : value;
}

void AnsiConsole::perform(uint8_t final_byte) {
  const int n = parameter(0, 1);
  const int row = cursor_row(), col = cursor_col();
  switch (final_byte) {
    case 'H':
    case 'f':
      return move_to(parameter(0, 1) - 1, parameter(1, 1) - 1);
    case 'A': return move_to(row - n, col);
    case 'B': return move_to(row + n, col);
    case 'C': return move_to(row, col + n);
    case 'D': return move_to(row, col - n);
    case 'J':
      switch (parameter(0, 0)) {
        case 0:
          blank(row, col, kColumns);
          for (int r = row + 1; r < kRows; ++r) blank(r, 0, kColumns);
          return;
        case 1:
          for (int r = 0; r < row; ++r) blank(r, 0, kColumns);
          // The end column is exclusive, so col + 1 includes the cursor's own cell.
          blank(row, 0, col + 1);
          return;
        case 2:
          for (int r = 0; r < kRows; ++r) blank(r, 0, kColumns);
          return move_to(0, 0);
        default: return;
      }
    case 'K':
      switch (parameter(0, 0)) {
        case 0: return blank(row, col, kColumns);
        case 1: return blank(row, 0, col + 1);
        case 2: return blank(row, 0, kColumns);
        default: return;
      }
    case 'L': return insert_lines(n);
    case 'M': return delete_lines(n);
    case 'm': return set_attributes();
    case 'h':
    case 'l':
      for (int i = 0; i < std::max(parameter_count_, 1); ++i) {
        if (parameter(i, 0) == kWrapMode) wrap_ = final_byte == 'h';
      }
      return;
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      return;
    case 'u': return move_to(saved_row_, saved_col_);
    case '<':
    case '>':
      if (parameter(0, 0) == 0 && port_selected) port_selected(final_byte == '<' ? 0 : 1);
      return;
    default:
      return;  // a sequence this console does not know
  }
}

void AnsiConsole::set_attributes() {
  // ESC [m has no parameters, yet one pass must run: it reads code 0 and restores the normal
  // attribute.
  const int count = std::max(parameter_count_, 1);
  for (int i = 0; i < count; ++i) {
    const int code = parameter(i, 0);
    if (code == 0) {
      attribute_ = kNormalAttribute;
    } else if (code == 1) {
      attribute_ |= kBold;
    } else if (code == 4) {
      attribute_ = uint8_t((attribute_ & 0xF8) | kUnderlineForeground);
    } else if (code == 5) {
      attribute_ |= kBlink;
    } else if (code == 7) {
      // Only the blink and bold bits survive, so 0x0F becomes 0x78 whatever the colours were.
      attribute_ = uint8_t((attribute_ & 0x88) | 0x70);
    } else if (code == 8) {
      // The background colour is copied into the foreground and bold is dropped, as it would make
      // the text differ: 0x1F becomes 0x11.
      attribute_ = uint8_t((attribute_ & 0xF0) | ((attribute_ >> 4) & 0x07));
    } else if (code >= 30 && code <= 37) {
      attribute_ = uint8_t((attribute_ & 0xF8) | kPcColour[code - 30]);
    } else if (code >= 40 && code <= 47) {
      attribute_ = uint8_t((attribute_ & 0x8F) | kPcColour[code - 40] << 4);
    }
  }
}

void AnsiConsole::put(uint8_t ch) {
  const int row = cursor_row(), col = cursor_col();
  grid_.put(row, col, CellGrid::Cell{ch, attribute_});
  if (col + 1 < kColumns) {
    grid_.set_cursor(row, col + 1);
  } else if (wrap_) {
    // The column is set first because line_feed() keeps whatever column it finds.
    grid_.set_cursor(row, 0);
    line_feed();
  }
}

void AnsiConsole::line_feed() {
  if (cursor_row() + 1 < kRows) {
    grid_.set_cursor(cursor_row() + 1, cursor_col());
  } else {
    grid_.delete_row(0, kRows - 1);
    // The grid frees the row in its own normal attribute, so it is painted again in the current
    // one.
    blank(kRows - 1, 0, kColumns);
  }
}

void AnsiConsole::move_to(int row, int col) { grid_.set_cursor(row, col); }  // kept on the screen

void AnsiConsole::blank(int row, int from_col, int to_col) {
  for (int c = std::max(from_col, 0); c < std::min(to_col, kColumns); ++c) {
    grid_.put(row, c, CellGrid::Cell{' ', attribute_});
  }
}

// Lines move by one row at a time; the rows that come free take the
// current attribute.
void AnsiConsole::insert_lines(int count) {
  const int row = cursor_row();
  // From row 20 a count of 9 is cut to 5, which keeps both loops within rows 20 to 24. The cursor
  // does not move.
  count = std::min(count, kRows - row);
  for (int i = 0; i < count; ++i) grid_.insert_row(row, kRows - 1);
  for (int r = row; r < row + count; ++r) blank(r, 0, kColumns);
}

void AnsiConsole::delete_lines(int count) {
  const int row = cursor_row();
  count = std::min(count, kRows - row);
  for (int i = 0; i < count; ++i) grid_.delete_row(row, kRows - 1);
  for (int r = kRows - count; r < kRows; ++r) blank(r, 0, kColumns);
}

}  // namespace platform
