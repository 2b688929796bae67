// The machine interface that every build implements (the twenty machine
// operations), and the machine-independent services on top of it that the
// rest of the program uses for the console, the keyboard and the line.
#pragma once

#include <cstdint>

// A count of milliseconds advanced by every timer tick while it is
// registered: two 16-bit halves, low half first, as the timer hook adds to
// them. Read and set it only through ticker_get and ticker_set, which hold
// the timer interrupt off.
struct Ticker {
  volatile uint16_t half[2] = {0, 0};
};

int32_t ticker_get(const Ticker& ticker);
void ticker_set(Ticker& ticker, int32_t ms);
void ticker_advance(Ticker& ticker, uint16_t ms);  // the timer hook's add

// The large ring of received bytes between the machine layer and the
// terminal display.
struct ReceiveRing {
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  uint16_t head = 1;  // where the next received byte is stored
  uint16_t tail = 0;  // where the most recently taken byte was
  uint32_t dropped = 0;  // the oldest bytes given up because the ring was full
};
extern ReceiveRing receive_ring;

// The Tickers of the machine layer.
extern Ticker delay_ticker;
extern Ticker rx_idle_ticker;

// The Ticker table: eight slots, shared by every build.
constexpr int kTickerSlots = 8;
extern Ticker* ticker_slots[kTickerSlots];
// Adds `ms` to every registered Ticker and to delay_ticker (the timer
// hook's work in every build).
void ticker_tick_all(uint16_t ms);

// The part of the console the program uses. Each build defines it beside
// its scr_init, which sets the screen geometry from it; the host tells the
// far end of an exec: or telnet: line this size, before the machine runs.
struct UsableScreen {
  uint16_t columns;
  uint16_t rows;
};
extern const UsableScreen usable_screen;

// ---- Machine operations (one implementation per build) ----
void scr_init();
void scr_goto(int row, int col);
void scr_clear_eol();
void scr_insert_line();
void scr_delete_line();
void scr_putc(uint8_t c);
int kbd_read();
void com_open();
void com_close();
uint16_t com_set_baud(uint16_t rate);
void com_break(int start);
void com_drop_dtr();
void com_raise_dtr();
int com_rx_ready();
uint8_t com_rx();
void com_tx(uint8_t byte);
void ticker_install();
void ticker_remove();
int ticker_add(Ticker* ticker);
int ticker_drop(int slot);

// ---- Machine-independent services ----
void con_putc(int c);
int con_key();
int con_poll();
int con_getkey();
void modem_poll();
int modem_avail();
int modem_getc();
void modem_putc(uint8_t c);
void modem_putc_raw(uint8_t c);
int modem_getc_timeout(uint16_t n_10ms);
void modem_purge(uint16_t n_10ms);
void delay_10ms(int16_t n_10ms);
void send_break();
void hang_up();
void modem_puts_paced(const char* text, uint8_t final_byte);
void modem_putc_paced(uint8_t c);

// The names of the key codes that this build's keyboard produces: rows of a
// code and a name, ended by a row with code 0.
struct KeyName {
  uint8_t code;
  char name[11];
};
extern const KeyName key_names[];

// Start-up: the machine layer's own state back to its values at load.
void machine_reset_state();   // the services, the ring and the Ticker table
void machine_build_reset();   // the build's own queues and saved vectors
