/*
 * Hooks a timer vector using a single set of saved values, so one hook can stand at a time and
 * must be installed before it is removed.
 */
#include "machine/pc/pc_tick_hook.h"

#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/cpu/cpu_api.h"

namespace {

uint8_t hooked_vector = 0;
uint16_t tick_length_ms = 0;
cpu::FarPtr previous_timer_handler{};

void timer_hook(cpu::Regs& regs) {
  ticker_tick_all(tick_length_ms);
  cpu::chain(previous_timer_handler, regs);
}

}  // namespace

void pc_timer_reset() {
  hooked_vector = 0;
  tick_length_ms = 0;
  previous_timer_handler = {};
}

void tick_hook_install(uint8_t vector, uint16_t tick_ms) {
  hooked_vector = vector;
  tick_length_ms = tick_ms;
  previous_timer_handler = read_vector(vector);
  // Written last, because a tick may arrive as soon as the vector points at the hook.
  write_vector(vector, cpu::routine_address(timer_hook));
}

void tick_hook_remove() { write_vector(hooked_vector, previous_timer_handler); }
