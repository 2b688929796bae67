// The BIOS serial build's serial state back to its values at load.
#pragma once

void bios_serial_reset();
