// The IBM PC build's own state back to its values at load.
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"

void machine_build_reset() {
  pc_keyboard_reset();
  pc_serial_reset();
  pc_timer_reset();
}
