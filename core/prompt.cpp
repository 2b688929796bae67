#include "core/prompt.h"

#include "core/settings.h"
#include "machine/machine.h"

char input_line[kInputLineLength + 1] = {};

void con_puts(const char* text) {
  for (const char* p = text; *p; ++p) con_putc(uint8_t(*p));
}

namespace {

void put_at(int row, int col, uint8_t c) {
  scr_goto(row, col);
  con_putc(c);
}

void horizontal_edge(int row, int left, int right) {
  scr_goto(row, left);
  for (int i = 0; i < right - left; ++i) con_putc(screen_geometry.box_horizontal);
}

}  // namespace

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
