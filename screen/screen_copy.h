// The copy of the screen text: a table of line references and the line
// buffers they point to. The last `rows` entries are the screen rows; the
// entries before them hold the lines that scrolled off the top, the most
// recent last. Scrolling moves references, never text.
#pragma once

#include <cstdint>

constexpr uint16_t kMaxCopyLines = 500;

struct ScreenCopy {
  uint8_t* lines[kMaxCopyLines] = {};
  // 1 for a line not written since the last reset. Kept beside the text, so
  // that a received 0xFF in column 0 is still text (the line's first byte
  // is also set to 0xFF for readers of the cells).
  uint8_t unwritten[kMaxCopyLines] = {};
  uint16_t line_count = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
};
extern ScreenCopy screen_copy;

// The table entry of screen row `row`.
uint16_t copy_entry(uint16_t row);

bool copy_row_unwritten(uint16_t row);
// Screen row `row` about to receive text: a row not written since the
// reset is first made empty.
uint8_t* copy_row_for_writing(uint16_t row);
// Every line, retained ones included, back to "not written".
void copy_mark_all_unwritten();
// The cells of screen row `row` from `col` to the end become empty; the
// row counts as written.
void copy_clear_from(uint16_t row, uint16_t col);

// Rows top + 1 to bottom move up one row and bottom gets the cleared line
// that left top. From row 0 the lines leaving the screen go to the
// retained lines, and the oldest retained line is reused instead.
void copy_rotate_up(uint16_t top, uint16_t bottom);
// Rows top to bottom - 1 move down one row and top gets the cleared line
// that left bottom. The retained lines never take part.
void copy_rotate_down(uint16_t top, uint16_t bottom);
