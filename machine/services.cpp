// The machine-independent services: console output and keys, the receive
// ring, sending with the shift-out case, reading with a time-out, purging,
// delays, break and hang-up. Every build shares them.
#include "core/settings.h"
#include "machine/machine.h"

// Bytes from the port reach the program by two routes: modem_poll moves them through receive_ring
// for modem_avail and modem_getc, while modem_getc_timeout and modem_purge take them straight from
// com_rx. con_poll drains the port on each turn of a key wait. The timed calls share delay_ticker,
// so one wait must not run inside another.
ReceiveRing receive_ring;

namespace {

constexpr uint8_t kShiftOut = 0x0E;
constexpr uint8_t kCarriageReturn = 0x0D;

uint16_t ring_next(uint16_t index) {
  uint32_t next = uint32_t(index) + 1;
  return next >= uint32_t(receive_ring.size) ? 0 : uint16_t(next);
}

bool shift_out_handling() { return settings.so_mode == 4 || settings.so_mode == 8; }

}  // namespace

void machine_reset_state() {
  receive_ring = ReceiveRing{};
  for (Ticker*& slot : ticker_slots) slot = nullptr;
  delay_ticker = Ticker{};
  rx_idle_ticker = Ticker{};
  machine_build_reset();
}

void con_putc(int c) { scr_putc(uint8_t(c)); }

int con_key() {
  int r = kbd_read();
  if (r == -1) return 0;
  if (r != 0) return r;
  // A 0 announces a second code, which is waited for and returned with bit 7 set: 48h gives C8h.
  do {
    r = kbd_read();
  } while (r == -1);
  return (r | 0x80) & 0xFF;
}

int con_poll() {
  modem_poll();
  return con_key();
}

int con_getkey() {
  int key;
  do {
    key = con_poll();
  } while (key == 0);
  return key;
}

void modem_poll() {
  while (com_rx_ready()) {
    ticker_set(rx_idle_ticker, 0);
    uint8_t byte = com_rx();
    if (settings.parity != 0) {
      byte &= 0x7F;
      if (byte == 0x00 || byte == 0x7F) continue;
    }
    if (receive_ring.size <= 0) continue;
    receive_ring.buffer[receive_ring.head] = byte;
    receive_ring.head = ring_next(receive_ring.head);
    // Tail is the slot last read and head the next to write, so here they meet only when the ring
    // is full, and the oldest byte goes. With size 8 and tail 0, six bytes fill slots 1 to 6; a
    // seventh goes in slot 7, head wraps to 0, and tail moves to 1.
    if (receive_ring.head == receive_ring.tail) {
      receive_ring.tail = ring_next(receive_ring.tail);
      ++receive_ring.dropped;
    }
  }
}

int modem_avail() {
  modem_poll();
  if (receive_ring.size <= 0) return 0;
  return ring_next(receive_ring.tail) != receive_ring.head ? 1 : 0;
}

int modem_getc() {
  while (!modem_avail()) {
  }
  receive_ring.tail = ring_next(receive_ring.tail);
  return receive_ring.buffer[receive_ring.tail];
}

void modem_putc(uint8_t c) {
  if ((c == kShiftOut || c == (kShiftOut | 0x80)) && shift_out_handling()) {
    const char* command = settings.so_mode == 4 ? "\x0EU 1" : "\x0ET 1";
    // The paced send bypasses modem_putc, so the 0Eh that opens the command does not trigger this
    // branch again.
    modem_puts_paced(command, kCarriageReturn);
    modem_purge(20);
  }
  com_tx(c);
}

void modem_putc_raw(uint8_t c) { com_tx(c); }

int modem_getc_timeout(uint16_t n_10ms) {
  if (com_rx_ready()) return com_rx();
  ticker_set(delay_ticker, 0);
  const int32_t limit_ms = int32_t(uint32_t(n_10ms) * 10);
  for (;;) {
    if (com_rx_ready()) return com_rx();
    if (ticker_get(delay_ticker) >= limit_ms) return -1;
  }
}

void modem_purge(uint16_t n_10ms) {
  if (n_10ms != 0) {
    // Each byte restarts the wait, so this ends only after n_10ms of silence.
    while (modem_getc_timeout(n_10ms) != -1) {
    }
    return;
  }
  while (com_rx_ready()) com_rx();
}

void delay_10ms(int16_t n_10ms) {
  ticker_set(delay_ticker, 0);
  const int32_t limit_ms = int32_t(n_10ms) * 10;
  while (ticker_get(delay_ticker) < limit_ms) {
  }
}

void send_break() {
  com_break(1);
  delay_10ms(50);
  com_break(0);
}

void hang_up() {
  modem_putc(kCarriageReturn);
  delay_10ms(1);
  com_drop_dtr();
  delay_10ms(100);
  com_raise_dtr();
}

void modem_puts_paced(const char* text, uint8_t final_byte) {
  for (const char* p = text; *p; ++p) modem_putc_paced(uint8_t(*p));
  if (final_byte != 0) modem_putc_paced(final_byte);
}

void modem_putc_paced(uint8_t c) {
  com_tx(c);
  if (shift_out_handling()) delay_10ms(int16_t(settings.baud_rate / 10));
}
