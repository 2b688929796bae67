/*
 * Runs terminal mode: each turn of the main loop ages the message box, polls the keyboard, and
 * moves a few received bytes to the screen. The command key leads into the command loop, while
 * other keys go out on the line. message_shown and message_ticker together decide when the top box
 * disappears. The tickers must be registered before the loop relies on them, and shutdown removes
 * them again before it leaves for DOS.
 */
#include "core/terminal.h"

#include "core/capture.h"
#include "core/command_loop.h"
#include "core/dos.h"
#include "core/program.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "screen/screen.h"

uint16_t message_shown = 0;
Ticker message_ticker;
Ticker key_ticker;

namespace {

constexpr int32_t kMessageLifeMs = 8000;
constexpr int32_t kTrafficShortensMs = 500;
// A negative start gives the banner more time: from -30000 to 8000 is 38 seconds without traffic.
constexpr int32_t kBannerStartMs = -30000;
constexpr int32_t kKeyPollMs = 50;
constexpr int kBytesPerTurn = 5;
constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kCtrlU = 21;

// Where the program waits for keys now, and how many waits there have been.
WayOut way_out = WayOut::none;
uint16_t way_out_wait = 0;

void shorten_message_life() {
  // Pushing the ticker forward ages the message by half a second for each byte received or sent,
  // so 16 bytes take down even a fresh one.
  if (message_shown) ticker_set(message_ticker, ticker_get(message_ticker) + kTrafficShortensMs);
}

}  // namespace

void take_down_message() {
  if (message_shown && ticker_get(message_ticker) >= kMessageLifeMs) {
    message_shown = 0;
    screen_repaint(0, 5);
  }
}

int terminal_poll_key() {
  if (ticker_get(key_ticker) <= kKeyPollMs) return 0;
  ticker_set(key_ticker, 0);
  return con_poll();
}

// Shares are 7, 2 and 1 tenths. With 65535 bytes a tenth is 6553, giving 45871, 13106 and 6553;
// the 5 bytes left over stay unused. The cap keeps the two 16-bit sizes from overflowing.
BufferLayout buffer_layout(uint32_t available) {
  BufferLayout layout{};
  layout.avail = available > kMaxBufferMemory ? kMaxBufferMemory : available;
  const uint32_t tenth = layout.avail / 10;
  layout.screen_copy_size = uint16_t(7 * tenth);
  layout.capture_size = uint16_t(2 * tenth);
  layout.ring_size = int32_t(tenth);
  return layout;
}

// For 24 rows of 80 columns this is 1920 + 1024 = 2944 bytes.
uint32_t minimum_buffer_memory(uint16_t rows, uint16_t columns) {
  return uint32_t(rows) * columns + 1024;
}

// Only the character right after a switch character counts, and text before the first one is
// skipped. Ports are stored from 0, so with '/' as switch character "/2" sets com_port to 1.
void read_command_line(int argc, char** argv, char switch_char) {
  for (int a = 1; a < argc; ++a) {
    const char* p = argv[a];
    while (*p && *p != switch_char) ++p;
    while (*p == switch_char) {
      ++p;
      if (*p == '\0') break;
      char c = *p++;
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      if (c >= '1' && c <= '9') settings.com_port = int16_t(c - '1');
    }
  }
}

// With add_linefeeds set, Return goes round once more as a line feed, which is not a Return and so
// ends the loop. The local echo shows the key before parity is applied.
void terminal_key(uint8_t key) {
  for (;;) {
    shorten_message_life();
    if (settings.half_duplex) display_byte(key);
    modem_putc(apply_parity(key, settings.parity));
    if (key != kCarriageReturn || !settings.add_linefeeds) return;
    key = kLineFeed;
  }
}

void terminal_main_loop() {
  ticker_add(&message_ticker);
  ticker_add(&key_ticker);
  ticker_add(&rx_idle_ticker);
  ticker_set(message_ticker, kBannerStartMs);
  message_shown = 1;
  ticker_set(key_ticker, 0);
  ticker_set(rx_idle_ticker, 0);
  scr_goto(screen_geometry.last_row, 0);

  for (;;) {
    awaiting(WayOut::quit);
    take_down_message();
    capture_check();

    const int key = terminal_poll_key();
    if (key != 0) {
      if (key == settings.command_key) {
        // Setting the age to the limit forces the old box down before the menu draws; resetting it
        // to 0 afterwards gives a message left by the command its full life.
        ticker_set(message_ticker, kMessageLifeMs);
        take_down_message();
        run_command_loop();
        ticker_set(message_ticker, 0);
      } else {
        terminal_key(uint8_t(key));
      }
    }

    // The cap lets the keyboard and the message box get their turn even when bytes arrive without
    // a pause.
    for (int i = 0; i < kBytesPerTurn && modem_avail(); ++i) {
      display_byte(uint8_t(modem_getc()));
      shorten_message_life();
    }
  }
}

void awaiting(WayOut way) {
  if (way == way_out) return;
  way_out = way;
  ++way_out_wait;
}

void way_out_reset_state() {
  way_out = WayOut::none;
  way_out_wait = 0;
}

// Returns how many entries of keys are filled, 0 to 2. The wait number lets the caller tell a new
// wait from one it has already answered.
int quit_keys(uint8_t keys[2], uint16_t& wait) {
  wait = way_out_wait;
  const uint8_t command_key = uint8_t(settings.command_key);
  const uint8_t escape_key = uint8_t(settings.escape_key);
  // A key code of 0 is no key at all: nothing can be typed for it.
  auto one = [&keys](uint8_t key) {
    keys[0] = key;
    return key == 0 ? 0 : 1;
  };
  switch (way_out) {
    case WayOut::none: return 0;
    case WayOut::quit:
      if (command_key == 0) return 0;
      keys[0] = command_key;
      keys[1] = 'Q';
      return 2;
    case WayOut::menu: return one('Q');
    case WayOut::command_key: return one(command_key);
    case WayOut::escape_key: return one(escape_key);
    case WayOut::yes: return one('y');
    case WayOut::no: return one('n');
    case WayOut::empty_line:
      keys[0] = kCtrlU;
      keys[1] = kCarriageReturn;
      return 2;
    case WayOut::return_key: return one(kCarriageReturn);
  }
  return 0;
}

void shutdown() {
  const ScreenGeometry& g = screen_geometry;
  if (capture_on) capture_stop();
  scr_goto(1, 0);
  con_puts("   Returning to DOS");
  scr_clear_eol();
  draw_box(0, 0, 2, g.columns - 1);
  screen_repaint(3, g.last_row);
  scr_goto(g.last_row, 0);
  scr_clear_eol();
  scr_goto(g.last_row - 1, 0);
  ticker_remove();
  com_close();
  dos_set_break_check(saved_break_check);
  dos_exit(0);
}
