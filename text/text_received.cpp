// The receive side shared by the text upload and download.
#include "core/capture.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "screen/screen.h"
#include "text/text_transfers.h"

namespace {
constexpr uint8_t kXoff = 0x13;
}

void show_received(uint8_t c) {
  capture_check();
  display_byte(c);
}

// The idle ticker restarts here, so each call has its full wait: 25 gives 250 ms. The modem is
// checked before the clock, so a waiting byte wins over a timeout.
int wait_received(int16_t n_10ms) {
  ticker_set(rx_idle_ticker, 0);
  const int32_t limit_ms = int32_t(n_10ms) * 10;
  for (;;) {
    if (modem_avail()) return modem_getc();
    if (ticker_get(rx_idle_ticker) >= limit_ms) return -1;
  }
}

int wait_after_xoff() {
  for (;;) {
    if (modem_avail()) {
      const int c = modem_getc();
      // The parity bit is masked for the comparison only.
      if ((c & 0x7F) != kXoff) return c;
      continue;
    }
    const int key = con_key();
    if (key != 0 && key == settings.command_key) return key;
  }
}
