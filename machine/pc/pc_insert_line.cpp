// scr_insert_line on the PC: the window down to the last row moves.
#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_console.h"

void scr_insert_line() { pc_insert_line_down_to(screen_geometry.last_row); }
