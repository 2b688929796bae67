// The emulated cursor and the operations on the console and the copy that
// the control characters and the escape sequences are built from.
#include <cstring>

#include "core/settings.h"
#include "machine/machine.h"
#include "screen/escape_parser.h"
#include "screen/screen.h"
#include "screen/screen_copy.h"

Emulation emulation;

namespace {

constexpr uint8_t kLineFeed = 0x0A;

bool region_is_whole_screen() {
  return emulation.scroll_top == 0 && emulation.scroll_bottom == screen_geometry.last_row;
}

// Scrolls the region up one line after the cursor has gone past its bottom
// margin (a wrap or a line feed). With the whole screen as the region the
// console has already scrolled itself, so only the copy turns.
void scroll_after_passing_bottom(bool console_scrolled) {
  region_scroll_up(emulation.scroll_top, emulation.scroll_bottom, !console_scrolled);
}

}  // namespace

uint16_t cursor_row() { return emulation.cursor_row; }
uint16_t cursor_col() { return emulation.cursor_col; }

void put_char(uint8_t c) {
  Emulation& e = emulation;
  const ScreenGeometry& g = screen_geometry;
  const uint16_t last_col = uint16_t(g.columns - 1);
  copy_row_for_writing(e.cursor_row)[e.cursor_col] = c;
  // A console as wide as the screen scrolls the whole screen when its
  // bottom-right cell is written, so that cell is written only when such a
  // scroll is wanted. A wider console does not scroll there: the cell is
  // held back and the scroll made, as in a region.
  const bool bottom_right = e.cursor_row == g.last_row && e.cursor_col == last_col;

  if (!e.auto_wrap) {
    if (bottom_right) return;  // kept in the copy only
    con_putc(c);
    if (++e.cursor_col > last_col) {
      e.cursor_col = last_col;
      scr_goto(e.cursor_row, e.cursor_col);
    }
    return;
  }

  const bool console_scrolls = bottom_right && region_is_whole_screen() && g.console_wraps;
  if (!bottom_right || console_scrolls) con_putc(c);
  if (++e.cursor_col <= last_col) return;
  // The console's teletype output has wrapped its own cursor likewise; a
  // wider console's cursor has only gone on to its next column, and is put
  // at the start of the next line.
  e.cursor_col = 0;
  ++e.cursor_row;
  if (e.cursor_row <= e.scroll_bottom) {
    if (!g.console_wraps) scr_goto(e.cursor_row, 0);
    return;
  }
  e.cursor_row = e.scroll_bottom;
  // A character held back from the bottom-right cell is shown by the
  // scroll, one row up.
  scroll_after_passing_bottom(console_scrolls);
  scr_goto(e.cursor_row, 0);
}

void line_feed() {
  Emulation& e = emulation;
  ++e.cursor_row;
  if (e.cursor_row <= e.scroll_bottom) {
    con_putc(kLineFeed);
  } else {
    e.cursor_row = e.scroll_bottom;
    if (region_is_whole_screen()) {
      con_putc(kLineFeed);
      scroll_after_passing_bottom(true);
    } else {
      scroll_after_passing_bottom(false);
      scr_goto(e.cursor_row, e.cursor_col);  // the scroll moved the console cursor
    }
  }
  pad_to_cursor();
}

void region_scroll_up(uint16_t top, uint16_t bottom, bool with_screen) {
  const ScreenGeometry& g = screen_geometry;
  const uint16_t last_col = uint16_t(g.columns - 1);
  // The console's bottom-right cell is never written (that would scroll the
  // whole screen), so a character there may be in the copy only; once it
  // has moved up a row it can be shown, and must be, or a later repaint
  // would show what the console does not.
  const uint8_t bottom_right =
      bottom == g.last_row && bottom > top ? screen_copy_row(g.last_row)[last_col] : 0;
  if (with_screen) {
    scr_goto(top, 0);
    scr_delete_line();
    if (bottom < screen_geometry.last_row) {
      scr_goto(bottom, 0);  // put the rows below the region back in place
      scr_insert_line();
    }
  }
  copy_rotate_up(top, bottom);
  if (bottom_right != 0) {
    scr_goto(bottom - 1, last_col);
    con_putc(bottom_right);
    scr_goto(emulation.cursor_row, emulation.cursor_col);
  }
}

void region_scroll_down(uint16_t top, uint16_t bottom) {
  if (bottom < screen_geometry.last_row) {
    scr_goto(bottom, 0);  // keep the rows below the region in place
    scr_delete_line();
  }
  scr_goto(top, 0);
  scr_insert_line();
  copy_rotate_down(top, bottom);
}

void erase_to_eol(uint16_t row, uint16_t col) {
  scr_goto(row, col);
  scr_clear_eol();
  copy_clear_from(row, col);
}

void pad_to_cursor() {
  if (emulation.cursor_col == 0) return;
  uint8_t* line = copy_row_for_writing(emulation.cursor_row);
  for (int col = emulation.cursor_col; col >= 0 && line[col] == 0; --col) line[col] = ' ';
}

void screen_repaint(uint16_t first, uint16_t last) {
  const ScreenGeometry& g = screen_geometry;
  // Rows past the screen are not there to repaint.
  for (uint16_t r = first; r <= g.last_row && (r == first || r <= last); ++r) {
    scr_goto(r, 0);
    // The bottom-right cell is never written: the console would scroll.
    const uint16_t limit = r == g.last_row ? uint16_t(g.columns - 1) : g.columns;
    uint16_t written = 0;
    if (!copy_row_unwritten(r)) {
      const uint8_t* line = screen_copy_row(r);
      while (written < limit && line[written] != 0) con_putc(line[written++]);
    }
    if (written < limit) scr_clear_eol();
  }
  scr_goto(emulation.cursor_row, emulation.cursor_col);
}

void screen_reset() {
  const ScreenGeometry& g = screen_geometry;
  emulation.cursor_row = g.last_row;
  emulation.cursor_col = 0;
  emulation.scroll_top = 0;
  emulation.scroll_bottom = g.last_row;
  emulation.auto_wrap = 1;
  emulation.origin_mode = 0;
  emulation.ident_enabled = 0;
  emulation.escape_state = EscapeState::Text;
  escape_parser = EscapeParser{};
  copy_mark_all_unwritten();
  for (uint16_t r = 0; r <= g.last_row; ++r) erase_to_eol(r, 0);
}
