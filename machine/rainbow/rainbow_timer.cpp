// The timer tick: 60 ticks a second on vector 64h; the hook advances the
// Tickers by 16 ms and runs the previous handler.
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "machine/rainbow/rainbow_console.h"

namespace {

constexpr uint8_t kTimerVector = 0x64;
constexpr uint16_t kTickMs = 16;

cpu::FarPtr previous_timer_handler{};

void timer_hook(cpu::Regs& regs) {
  ticker_tick_all(kTickMs);
  cpu::chain(previous_timer_handler, regs);
}

}  // namespace

void rainbow_timer_reset() { previous_timer_handler = {}; }

void ticker_install() {
  previous_timer_handler = read_vector(kTimerVector);
  write_vector(kTimerVector, cpu::routine_address(timer_hook));
}

void ticker_remove() { write_vector(kTimerVector, previous_timer_handler); }
