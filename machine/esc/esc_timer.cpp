// The timer tick: the 8253's counter 2 sped up to 100 ticks a second, with
// a hook on vector 42h that advances the Tickers by 10 ms and passes one
// tick in 50 on to the system's own handler, so that its clock keeps time.
#include "machine/esc/esc_devices.h"
#include "machine/machine.h"

namespace {

using namespace esc;

constexpr uint16_t kTickMs = 10;
constexpr uint8_t kCounter2RateGenerator = 0xB4;
constexpr uint16_t kProgramCount = 1000;  // 100 Hz
constexpr uint16_t kSystemCount = 50000;  // 2 Hz
constexpr uint8_t kPassOnEvery = 50;
constexpr uint8_t kSpecificEoiLine2 = 0x62;

cpu::FarPtr previous_timer_handler{};
uint8_t pass_on_count = 0;

void timer_hook(cpu::Regs& regs) {
  ticker_tick_all(kTickMs);
  if (++pass_on_count == kPassOnEvery) {
    pass_on_count = 0;
    cpu::chain(previous_timer_handler, regs);
    return;
  }
  device_write(kPicCommand, kSpecificEoiLine2);
}

}  // namespace

namespace esc {

void timer_reset() {
  previous_timer_handler = {};
  pass_on_count = 0;
}

}  // namespace esc

void ticker_install() {
  previous_timer_handler = read_vector(kTimerVector);
  write_vector(kTimerVector, cpu::routine_address(timer_hook));
  program_counter(kCounter2RateGenerator, kTimerCounter2, kProgramCount);
}

void ticker_remove() {
  program_counter(kCounter2RateGenerator, kTimerCounter2, kSystemCount);
  write_vector(kTimerVector, previous_timer_handler);
}
