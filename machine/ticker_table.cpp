// The Ticker table and the guarded access to Tickers. A Ticker is two 16-bit
// halves that the timer interrupt adds to, so the main program reads and
// sets it whole with the interrupt held off.
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

Ticker* ticker_slots[kTickerSlots] = {};
Ticker delay_ticker;
Ticker rx_idle_ticker;

namespace {

int32_t combine(uint16_t low, uint16_t high) {
  return int32_t(uint32_t(low) | (uint32_t(high) << 16));
}

}  // namespace

int32_t ticker_get(const Ticker& ticker) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  int32_t value = combine(ticker.half[0], ticker.half[1]);
  cpu::restore_flags(flags);
  return value;
}

void ticker_set(Ticker& ticker, int32_t ms) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  ticker.half[0] = uint16_t(uint32_t(ms));
  ticker.half[1] = uint16_t(uint32_t(ms) >> 16);
  cpu::restore_flags(flags);
}

void ticker_advance(Ticker& ticker, uint16_t ms) {
  uint32_t low = uint32_t(ticker.half[0]) + ms;
  ticker.half[0] = uint16_t(low);
  ticker.half[1] = uint16_t(ticker.half[1] + (low >> 16));
}

void ticker_tick_all(uint16_t ms) {
  for (Ticker* ticker : ticker_slots) {
    if (ticker) ticker_advance(*ticker, ms);
  }
  ticker_advance(delay_ticker, ms);
}

int ticker_add(Ticker* ticker) {
  for (int slot = 0; slot < kTickerSlots; ++slot) {
    if (!ticker_slots[slot]) {
      ticker_slots[slot] = ticker;
      return slot;
    }
  }
  return -1;
}

int ticker_drop(int slot) {
  if (slot < 0 || slot >= kTickerSlots) return -1;
  ticker_slots[slot] = nullptr;
  return 0;
}
