// The Sanyo build's own state back to its values at load: the PC's
// keyboard and timer hook, its own serial port.
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"

void sanyo_serial_reset();

void machine_build_reset() {
  pc_keyboard_reset();
  sanyo_serial_reset();
  pc_timer_reset();
}
