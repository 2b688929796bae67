/*
 * Busy-polling waits, parity-aware sending and the stop question that the text upload and download
 * build on.
 */
#include "text/text_shared.h"

#include "core/capture.h"
#include "core/command_loop.h"
#include "core/settings.h"
#include "core/terminal.h"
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

// The ticker restarts on entry, so 25 allows 250 ms; a byte is looked for before the limit, so
// even 0 can return one.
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
      // The parity bit is ignored, so 0x93 also counts as XOFF; other bytes return unmasked.
      if ((c & 0x7F) != kXoff) return c;
      continue;
    }
    const int key = con_key();
    if (key != 0 && key == settings.command_key) return key;
  }
}

bool ask_text_file(const char* prompt, char (&name)[kInputLineLength + 1]) {
  if (ask_names(prompt, input_line) == 0) return false;
  message_shown = 1;
  restore_row = 0;
  name_of_list(input_line, 0, name, true);
  return true;
}

// The download's XON and XOFF pass through here too, so they carry the line's parity like text.
void send_text_byte(uint8_t c) { modem_putc_raw(apply_parity(c, settings.parity)); }

int ask_to_stop(const char* name, const char* question) {
  scr_goto(1, 0);
  scr_clear_eol();
  scr_goto(2, 0);
  scr_clear_eol();
  con_printf("   File: %s", name);
  draw_box(0, 0, 3, screen_geometry.columns - 1);
  const int yes = ask_yes_no_receiving(question, WayOut::yes);
  screen_repaint(0, 3);
  return yes;
}
