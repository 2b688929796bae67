// The PC's screen geometry: 25 rows and the double-line box characters of
// the PC character set, with the build's number of usable columns.
#pragma once

#include <cstdint>

void set_pc_screen_geometry(uint16_t columns);
