// A machine's screen as the host shows it: rows of cells, each a character
// of the PC character set and a PC text attribute, a cursor, and the bell.
// Each console (the PC text screen in video memory, the escape-sequence and
// ANSI consoles fed byte by byte) turns the program's output into cells.
#pragma once

#include <cstdint>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  virtual int rows() const = 0;
  virtual int columns() const = 0;

  virtual uint8_t char_at(int row, int col) const = 0;
  virtual uint8_t attr_at(int row, int col) const = 0;

  virtual int cursor_row() const = 0;
  virtual int cursor_col() const = 0;

  // Bumped by every change of a cell or of the cursor, so that the host
  // redraws only when something changed.
  virtual uint64_t version() const = 0;

  // How often the bell has rung since power-on.
  virtual uint64_t bells() const = 0;
};

// Unicode for a byte of the PC character set (code page 437), box
// characters included; 0 and 255 show as a blank.
char32_t cp437_to_unicode(uint8_t byte);

}  // namespace platform
