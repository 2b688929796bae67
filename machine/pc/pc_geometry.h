// The PC's screen geometry: the build's usable rows and columns, and the
// double-line box characters of the PC character set.
#pragma once

#include "machine/machine.h"

void set_pc_screen_geometry(const UsableScreen& screen);
