// The prompt line and its boxes: every dialogue outside terminal mode is
// drawn over the top rows of the screen, mostly on row 1 inside a box whose
// edges are rows 0 and 2, with text from column 3.
#pragma once

#include <cstdint>

#include "core/terminal.h"

constexpr int kInputLineLength = 80;
// The shared input line: every prompt edits it, so the text typed last is
// there for recall at the next prompt.
extern char input_line[kInputLineLength + 1];

void draw_box(int top, int left, int bottom, int right);
void box_sides(int row, int left, int right);
void scroll_box(int top, int bottom);
void open_box(int bottom);

// A message on the prompt line in a fresh three-row box, printf-style, cut
// after 76 characters; it stays 8 seconds or until traffic takes it down.
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 yes, 0 no. `ends` is the answer that ends what runs (WayOut::yes or
// WayOut::no), typed by a host that has to end the run.
int ask_yes_no(const char* question, WayOut ends = WayOut::no);
// The same question for commands that go on receiving afterwards: while it
// waits, received bytes keep moving into the receive ring, so that none
// are lost in the machine layer's small queue.
int ask_yes_no_receiving(const char* question, WayOut ends = WayOut::no);
int pause_check();                     // 1 stop, 0 go on
void wait_escape();
int edit_line(char* buffer);  // 80 characters plus NUL; returns the length
int ask_names(const char* prompt, char* buffer);  // the number of names
// Copies name `index` (from 0) of a list that ask_names normalised into
// out (room for kInputLineLength + 1), in capitals when `capitals` is set;
// 1 when the list has that name, else 0 with out empty.
int name_of_list(const char* names, int index, char* out, bool capitals);
// The text of the last ask_names entry as typed, before its separators
// were normalised (a leading plus sign, for example).
const char* ask_names_entry();

// Writes a NUL-terminated text with con_putc.
void con_puts(const char* text);
// Writes a printf-style text with con_putc.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called when a question has written over the prompt line, so that whoever
// keeps a copy of that line's text knows to write it again.
extern void (*prompt_line_overwritten)();
