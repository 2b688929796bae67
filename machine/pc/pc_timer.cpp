// The timer tick: a hook on interrupt 8 that advances the Tickers by the
// PC's 55 ms tick and then runs the previous handler, which keeps the BIOS
// time of day and acknowledges the interrupt.
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint16_t kTickMs = 55;

cpu::FarPtr previous_timer_handler{};

void timer_hook(cpu::Regs& regs) {
  ticker_tick_all(kTickMs);
  cpu::chain(previous_timer_handler, regs);
}

}  // namespace

void pc_timer_reset() { previous_timer_handler = {}; }

void ticker_install() {
  previous_timer_handler = read_vector(kTimerVector);
  write_vector(kTimerVector, cpu::routine_address(timer_hook));
}

void ticker_remove() { write_vector(kTimerVector, previous_timer_handler); }
