// The timer tick: a hook on interrupt 8 that advances the Tickers by the
// PC's 55 ms tick and then runs the previous handler, which keeps the BIOS
// time of day and acknowledges the interrupt.
#include "machine/machine.h"
#include "machine/pc/pc_tick_hook.h"

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint16_t kTickMs = 55;

}  // namespace

void ticker_install() { tick_hook_install(kTimerVector, kTickMs); }

void ticker_remove() { tick_hook_remove(); }
