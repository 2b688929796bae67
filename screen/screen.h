// The screen emulation: the one entry for everything shown in terminal mode,
// the copy of the screen text, and the display modes.
#pragma once

#include <cstdint>

enum class EscapeState : uint16_t { Text = 0, Escape = 1, Sequence = 2 };

struct Emulation {
  uint16_t cursor_row = 0;
  uint16_t cursor_col = 0;
  uint16_t scroll_top = 0;
  uint16_t scroll_bottom = 0;
  uint16_t auto_wrap = 1;
  uint16_t origin_mode = 0;
  uint16_t ident_enabled = 0;
  EscapeState escape_state = EscapeState::Text;
};
extern Emulation emulation;

// Hands the screen copy its memory block (at start-up).
void screen_copy_init(uint8_t* block, uint16_t size);

// The text of screen row `row` in the copy: `columns` cells, 0 for empty;
// a row not written since the last reset holds 0xFF in its first byte
// (copy_row_unwritten tells such a row from one that received 0xFF).
uint8_t* screen_copy_row(uint16_t row);

void display_byte(uint8_t c);
void screen_reset();
void screen_repaint(uint16_t first, uint16_t last);

uint16_t cursor_row();
uint16_t cursor_col();

// Operations the escape-sequence parser builds on.
void put_char(uint8_t c);
void erase_to_eol(uint16_t row, uint16_t col);
void region_scroll_up(uint16_t top, uint16_t bottom, bool with_screen);
void region_scroll_down(uint16_t top, uint16_t bottom);
void pad_to_cursor();
// LF, VT and FF: one row down in the same column, scrolling the region at
// its bottom margin.
void line_feed();
