/*
 * Copies a build's UsableScreen into the shared screen_geometry; frame characters need no
 * switching sequences here, so both box strings are left empty.
 */
#include "machine/pc/pc_geometry.h"

#include "core/settings.h"

namespace {
constexpr uint16_t kTextScreenColumns = 80;
}  // namespace

void set_pc_screen_geometry(const UsableScreen& screen) {
  screen_geometry.columns = screen.columns;
  // True only at exactly 80 columns: a 40-column screen would get false.
  screen_geometry.console_wraps = screen.columns == kTextScreenColumns;
  screen_geometry.rows = screen.rows;
  screen_geometry.first_row = 0;
  screen_geometry.last_row = uint16_t(screen.rows - 1);
  screen_geometry.box_top_left = 0xC9;
  screen_geometry.box_top_right = 0xBB;
  screen_geometry.box_bottom_left = 0xC8;
  screen_geometry.box_bottom_right = 0xBC;
  screen_geometry.box_vertical = 0xBA;
  screen_geometry.box_horizontal = 0xCD;
  screen_geometry.box_begin[0] = '\0';
  screen_geometry.box_end[0] = '\0';
}
