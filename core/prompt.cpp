/*
 * Draws the boxes and messages laid over the terminal's screen and reads the user's answers.
 * Drawing a box moves the cursor, so callers place it again before writing text. Each wait first
 * tells awaiting() which way leads out; all but pause_check reset that to none when they finish. A
 * key of 0 means that nothing was typed. ask_names builds on edit_line and keeps both the raw
 * entry and a normalised list.
 */
#include "core/prompt.h"

#include <cstdarg>
#include <cstdio>

#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "screen/screen.h"

char input_line[kInputLineLength + 1] = {};
void (*prompt_line_overwritten)() = nullptr;

namespace {

constexpr uint8_t kBell = 7, kBackspace = 8, kTab = 9, kLineFeed = 10, kReturn = 13;
constexpr uint8_t kCtrlC = 3, kCtrlD = 4, kCtrlR = 18, kCtrlS = 19, kCtrlU = 21, kCtrlX = 24,
                  kCtrlY = 25, kDelete = 127;
constexpr int kMessageWidth = 76;

void put_at(int row, int col, uint8_t c) {
  scr_goto(row, col);
  con_putc(c);
}

// Stops one column short of right: from 0 to 79 it draws columns 0 to 78. draw_box adds the
// corners last, over the first cell and into the one left open.
void horizontal_edge(int row, int left, int right) {
  scr_goto(row, left);
  for (int i = 0; i < right - left; ++i) con_putc(screen_geometry.box_horizontal);
}

int last_column() { return screen_geometry.columns - 1; }

// The last ask_names entry as typed.
char typed_entry[kInputLineLength + 1] = {};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '+'; }

// Rubs out exactly one screen cell, so edit_line may echo only characters that take one cell each.
void step_back() {
  con_putc(kBackspace);
  con_putc(' ');
  con_putc(kBackspace);
}

}  // namespace

void con_puts(const char* text) {
  for (const char* p = text; *p; ++p) con_putc(uint8_t(*p));
}

void con_printf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  con_puts(text);
}

void draw_box(int top, int left, int bottom, int right) {
  const ScreenGeometry& g = screen_geometry;
  con_puts(g.box_begin);
  horizontal_edge(top, left, right);
  horizontal_edge(bottom, left, right);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put_at(row, left, g.box_vertical);
    put_at(row, right, g.box_vertical);
  }
  put_at(top, left, g.box_top_left);
  put_at(top, right, g.box_top_right);
  put_at(bottom, right, g.box_bottom_right);
  put_at(bottom, left, g.box_bottom_left);
  con_puts(g.box_end);
}

void box_sides(int row, int left, int right) {
  con_puts(screen_geometry.box_begin);
  put_at(row, left, screen_geometry.box_vertical);
  put_at(row, right, screen_geometry.box_vertical);
  con_puts(screen_geometry.box_end);
}

// The deletion comes first and the insertion then pushes the rows below back into place. With top
// 3 and bottom 10, rows 4 to 10 move up to 3 to 9, row 11 rises to 10 and returns to 11, and row
// 10 is left blank, needing new sides.
void scroll_box(int top, int bottom) {
  scr_goto(top, 0);
  scr_delete_line();
  scr_goto(bottom, 0);
  scr_insert_line();
  box_sides(bottom, 0, last_column());
}

void open_box(int bottom) {
  scr_goto(0, 0);
  for (int i = 0; i <= bottom; ++i) {
    scr_clear_eol();
    con_putc(kLineFeed);
  }
  draw_box(0, 0, bottom, last_column());
  screen_repaint(uint16_t(bottom + 1), screen_geometry.last_row);
}

void show_message(const char* format, ...) {
  message_shown = 1;
  ticker_set(message_ticker, 0);
  scr_goto(1, 0);
  scr_clear_eol();
  draw_box(0, 0, 2, last_column());
  scr_goto(1, 3);
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Text starts at column 3, so 76 characters end at column 78 and spare the right side of an
  // 80-column box. Shorter text already ends earlier.
  text[kMessageWidth] = '\0';
  con_puts(text);
}

namespace {

int ask_yes_no_reading(const char* question, int (*read_key)(), WayOut ends) {
  awaiting(ends);
  scr_goto(1, 36);
  // Clearing to the end of the row also wipes the box's right side, hence box_sides; text left of
  // column 36 stays.
  scr_clear_eol();
  box_sides(1, 0, last_column());
  scr_goto(1, 36);
  con_printf("%s [y,n] ", question);
  if (prompt_line_overwritten) prompt_line_overwritten();
  for (;;) {
    int key = read_key();
    if (key == 0) continue;
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
      con_putc(key);
      awaiting(WayOut::none);
      return key == 'y' || key == 'Y' ? 1 : 0;
    }
    con_putc(kBell);
  }
}

}  // namespace

int ask_yes_no(const char* question, WayOut ends) {
  return ask_yes_no_reading(question, con_key, ends);
}

int ask_yes_no_receiving(const char* question, WayOut ends) {
  return ask_yes_no_reading(question, con_poll, ends);
}

int pause_check() {
  awaiting(WayOut::escape_key);
  int key = con_key();
  // The test for 0 matters when escape_key is set to 0: otherwise having no key waiting would
  // count as an escape.
  if (key == settings.escape_key && key != 0) return 1;
  if (key != kCtrlS && key != ' ') return 0;
  scr_goto(1, 3);
  con_puts("*Pause*");
  do {
    key = con_key();
  } while (key == 0 || key == kCtrlS);
  scr_goto(1, 3);
  con_puts("       ");
  return key == settings.escape_key ? 1 : 0;
}

void wait_escape() {
  awaiting(WayOut::escape_key);
  scr_goto(1, 3);
  con_puts("Type ESCape to continue: ");
  int key;
  do {
    key = con_key();
  } while (key == 0 || key != settings.escape_key);
  awaiting(WayOut::none);
  scr_goto(1, 3);
  con_puts("                           ");
}

// The buffer must hold a terminated string and have room for kInputLineLength characters and a
// NUL. Its old text is not shown but can be recalled: Ctrl-D brings back one character, Ctrl-R the
// rest. With "A.TXT", Ctrl-D twice and Return give "A." and 2; Return alone gives an empty line.
int edit_line(char* buffer) {
  int position = 0;
  awaiting(WayOut::empty_line);
  for (;;) {
    int key = con_getkey();
    if (key == settings.command_key) key = kReturn;
    switch (key) {
      case kReturn:
      case kLineFeed:
        buffer[position] = '\0';
        awaiting(WayOut::none);
        return position;
      case kBackspace:
      case kDelete:
      case kCtrlS:
        if (position > 0) {
          // Only the position moves; the character stays in the buffer, so Ctrl-D or Ctrl-R can
          // bring it back.
          --position;
          step_back();
        }
        break;
      case kCtrlX:
      case kCtrlU:
      case kCtrlY:
      case kCtrlC:
        while (position > 0) {
          --position;
          step_back();
        }
        break;
      case kCtrlD:
        if (buffer[position] != '\0') con_putc(uint8_t(buffer[position++]));
        break;
      case kCtrlR:
        while (buffer[position] != '\0') con_putc(uint8_t(buffer[position++]));
        break;
      default:
        if (key == kTab) key = ' ';
        if (key >= 32 && key <= 126 && position < kInputLineLength) {
          buffer[position] = char(key);
          // Ends the string here, so typing a character discards whatever old text was left to
          // recall.
          buffer[position + 1] = '\0';
          con_putc(key);
          ++position;
        } else {
          con_putc(kBell);
        }
    }
  }
}

const char* ask_names_entry() { return typed_entry; }

// Expects names parted by spaces, as ask_names leaves them: index 1 of "A.TXT B.TXT" gives
// "B.TXT". An index past the last name gives an empty string and 0.
int name_of_list(const char* names, int index, char* out, bool capitals) {
  const char* p = names;
  for (int skipped = 0; skipped < index; ++skipped) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  int n = 0;
  for (; *p && *p != ' ' && n < kInputLineLength; ++p) {
    char c = *p;
    if (capitals && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    out[n++] = c;
  }
  out[n] = '\0';
  return n > 0 ? 1 : 0;
}

int ask_names(const char* prompt, char* buffer) {
  con_puts(prompt);
  char* edit = typed_entry;
  int i = 0;
  // The buffer's previous contents become the text that edit_line can recall.
  for (; buffer[i] != '\0' && i < kInputLineLength; ++i) edit[i] = buffer[i];
  edit[i] = '\0';
  edit_line(edit);

  int names = 0;
  int out = 0;
  const char* p = edit;
  for (;;) {
    while (*p && is_separator(*p)) ++p;
    if (!*p) break;
    // Each space written stands for at least one typed separator, so the list never outgrows the
    // entry. "+a.txt, b.txt" becomes "a.txt b.txt" and counts 2; the plus survives only in
    // typed_entry, where capture_start looks for it.
    if (names > 0) buffer[out++] = ' ';
    while (*p && !is_separator(*p)) buffer[out++] = *p++;
    ++names;
  }
  buffer[out] = '\0';
  return names;
}
