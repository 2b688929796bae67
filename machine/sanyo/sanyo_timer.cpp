// The timer tick: 100 times a second on vector F8h. The hook advances the
// Tickers by 10 ms and runs the previous handler, the resident system's.
#include "machine/machine.h"
#include "machine/pc/pc_tick_hook.h"

namespace {

constexpr uint8_t kTimerVector = 0xF8;
constexpr uint16_t kTickMs = 10;

}  // namespace

void ticker_install() { tick_hook_install(kTimerVector, kTickMs); }

void ticker_remove() { tick_hook_remove(); }
