// scr_insert_line on the Sanyo: the window ends one row above the last
// row, so the last row never moves.
#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_console.h"

void scr_insert_line() { pc_insert_line_down_to(screen_geometry.last_row - 1); }
