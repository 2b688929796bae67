/*
 * Loads a 16-bit count into a timer counter, low byte before high with interrupts held off, and
 * resets the build's serial and timer state.
 */
#include "machine/esc/esc_devices.h"
#include "machine/machine.h"

namespace esc {

void program_counter(uint8_t mode_byte, uint16_t counter_offset, uint16_t count) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  device_write(kTimerControl, mode_byte);
  device_write(counter_offset, uint8_t(count));
  device_write(counter_offset, uint8_t(count >> 8));
  cpu::restore_flags(flags);
}

}  // namespace esc

void machine_build_reset() {
  esc::serial_reset();
  esc::timer_reset();
}
