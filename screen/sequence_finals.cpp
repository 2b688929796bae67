// The actions of the final characters of ESC [ sequences. Rows and
// columns on the wire count from 1; the emulation counts from 0.
#include <cstdio>

#include "core/settings.h"
#include "core/version.h"
#include "machine/machine.h"
#include "screen/escape_parser.h"
#include "screen/screen.h"
#include "screen/screen_copy.h"

namespace {

// The product letter of the identification answerback.
constexpr char kProductLetter[] = "C";

constexpr uint16_t kModeOrigin = 6, kModeAutoWrap = 7, kModeIdent = 237;

uint16_t last_col() { return uint16_t(screen_geometry.columns - 1); }

// The rows that erasing the screen covers: the region in origin mode.
uint16_t erase_first_row() { return emulation.origin_mode ? emulation.scroll_top : 0; }
uint16_t erase_last_row() {
  return emulation.origin_mode ? emulation.scroll_bottom : screen_geometry.last_row;
}

void erase_rows(uint16_t first, uint16_t last) {
  for (uint16_t r = first; r <= last && first <= last; ++r) erase_to_eol(r, 0);
}

// Columns 0 to the cursor's, the cursor cell kept, become spaces.
void blank_left_of_cursor() {
  const uint16_t count = emulation.cursor_col;
  emulation.cursor_col = 0;
  scr_goto(emulation.cursor_row, 0);
  for (uint16_t i = 0; i < count; ++i) put_char(' ');
}

void send_answerback(const char* text) {
  for (const char* p = text; *p; ++p) modem_putc(uint8_t(*p));
}

void set_modes(uint16_t value) {
  while (has_another_parameter()) {
    switch (take_parameter()) {
      case kModeAutoWrap: emulation.auto_wrap = value; break;
      case kModeOrigin: emulation.origin_mode = value; break;
      case kModeIdent: emulation.ident_enabled = value; break;
      default: break;
    }
  }
}

// The cells right of the cursor move one left, up to the end of the text.
void delete_one_character(uint8_t* line) {
  const uint16_t columns = screen_geometry.columns;
  uint16_t col = emulation.cursor_col;
  for (; col + 1 < columns; ++col) {
    line[col] = line[col + 1];
    if (line[col] == 0) return;
  }
  line[columns - 1] = 0;
}

void CUU() {
  for (uint16_t n = take_parameter(); n > 0; --n) {
    if (emulation.cursor_row > emulation.scroll_top) --emulation.cursor_row;
    else region_scroll_down(emulation.scroll_top, emulation.scroll_bottom);
  }
}

// On the bottom margin, or below the region, the rows from the top margin
// down to the cursor's move up and the cursor row becomes blank.
void CUD() {
  for (uint16_t n = take_parameter(); n > 0; --n) {
    if (emulation.cursor_row < emulation.scroll_bottom) ++emulation.cursor_row;
    else region_scroll_up(emulation.scroll_top, emulation.cursor_row, true);
  }
}

void CUF() {
  for (uint16_t n = take_parameter(); n > 0 && emulation.cursor_col < last_col(); --n) ++emulation.cursor_col;
}

void CUB() {
  for (uint16_t n = take_parameter(); n > 0 && emulation.cursor_col > 0; --n) --emulation.cursor_col;
}

void CUP() {
  uint16_t row = take_parameter(), col = take_parameter();
  row = uint16_t((row ? row : 1) - 1);
  col = uint16_t((col ? col : 1) - 1);
  if (emulation.origin_mode) row = uint16_t(row + emulation.scroll_top);
  const uint16_t row_limit = emulation.origin_mode ? emulation.scroll_bottom : screen_geometry.last_row;
  emulation.cursor_row = row > row_limit ? row_limit : row;
  emulation.cursor_col = col > last_col() ? last_col() : col;
}

void ED() {
  switch (first_parameter()) {
    case 0:
      erase_to_eol(emulation.cursor_row, emulation.cursor_col);
      erase_rows(uint16_t(emulation.cursor_row + 1), erase_last_row());
      return;
    case 1:
      if (emulation.cursor_row > 0) erase_rows(erase_first_row(), uint16_t(emulation.cursor_row - 1));
      blank_left_of_cursor();
      return;
    case 2:
      erase_rows(erase_first_row(), erase_last_row());
      emulation.cursor_row = emulation.cursor_col = 0;
      return;
    default: return;
  }
}

void EL() {
  switch (first_parameter()) {
    case 0: return erase_to_eol(emulation.cursor_row, emulation.cursor_col);
    case 1: return blank_left_of_cursor();
    case 2: return erase_to_eol(emulation.cursor_row, 0);
    default: return;
  }
}

// Lines are inserted and deleted only from a row above the bottom margin;
// below the region nothing happens.
void IL() {
  if (emulation.cursor_row > emulation.scroll_bottom) return;
  for (uint16_t n = take_parameter(); n > 0; --n) region_scroll_down(emulation.cursor_row, emulation.scroll_bottom);
}

void DL() {
  if (emulation.cursor_row > emulation.scroll_bottom) return;
  for (uint16_t n = take_parameter(); n > 0; --n)
    region_scroll_up(emulation.cursor_row, emulation.scroll_bottom, true);
}

void DCH() {
  uint8_t* line = copy_row_for_writing(emulation.cursor_row);
  for (uint16_t n = take_parameter(); n > 0; --n) delete_one_character(line);
  screen_repaint(emulation.cursor_row, emulation.cursor_row);
}

void DECSTBM() {
  const uint16_t last_row = screen_geometry.last_row;
  uint16_t top = uint16_t(take_parameter() - 1), bottom = uint16_t(take_parameter() - 1);
  if (top > last_row) top = 0;
  if (bottom > last_row) bottom = last_row;
  if (bottom < top + 2) top = 0, bottom = last_row;
  emulation.scroll_top = top;
  emulation.scroll_bottom = bottom;
}

void SM() { set_modes(1); }
void RM() { set_modes(0); }

void DA() {
  char text[16];
  std::snprintf(text, sizeof text, "[T%s]", kVersion);
  send_answerback(text);
}

void IDENT() {
  if (!emulation.ident_enabled) return;
  char text[32];
  std::snprintf(text, sizeof text, "[%s%s;%lu]", kProductLetter, kVersion, 0UL);
  send_answerback(text);
}

void SGR() {}

}  // namespace

void carry_out_final(uint8_t final) {
  switch (final) {
    case 'A': return CUU();      // cursor up; at the top margin a line opens there
    case 'B': return CUD();      // cursor down; at the bottom margin the region scrolls up
    case 'C': return CUF();      // cursor right, stopping at the last column
    case 'D': return CUB();      // cursor left, stopping at column 0
    case 'H': return CUP();      // cursor position
    case 'f': return CUP();      // cursor position (the other name)
    case 'J': return ED();       // erase in screen
    case 'K': return EL();       // erase in line
    case 'L': return IL();       // insert lines at the cursor row
    case 'M': return DL();       // delete lines at the cursor row
    case 'P': return DCH();      // delete characters at the cursor
    case 'r': return DECSTBM();  // set the scrolling region
    case 'h': return SM();       // set modes
    case 'l': return RM();       // reset modes
    case 'c': return DA();       // device attributes: the version answerback
    case '!': return IDENT();    // identification answerback, when enabled
    case 'm': return SGR();      // character attributes: the screen has none
    default: return;             // unknown finals only end the sequence
  }
}
