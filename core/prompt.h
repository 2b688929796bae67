// Boxes over the top rows of the screen and the shared input line.
#pragma once

#include <cstdint>

constexpr int kInputLineLength = 80;
extern char input_line[kInputLineLength + 1];

void draw_box(int top, int left, int bottom, int right);
void box_sides(int row, int left, int right);

// Writes a NUL-terminated text with con_putc.
void con_puts(const char* text);
