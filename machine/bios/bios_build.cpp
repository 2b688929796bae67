// The BIOS serial build's own state back to its values at load: the PC's
// keyboard and timer, its own serial port.
#include "machine/bios/bios_build.h"
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"

void machine_build_reset() {
  pc_keyboard_reset();
  bios_serial_reset();
  pc_timer_reset();
}
