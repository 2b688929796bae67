// Start-up: prepare the screen, the settings and the buffers, show the
// banner, bring up the line and enter terminal mode.
#include <cstdio>

#include "core/capture.h"
#include "core/dos.h"
#include "core/program.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "core/version.h"
#include "machine/machine.h"
#include "platform/cpu/runtime.h"
#include "screen/screen.h"
#include "kermit/kermit_link.h"
#include "xmodem/transfer_commands.h"

uint8_t saved_break_check = 1;

namespace {

constexpr uint8_t kBell = 7, kLineFeed = 10, kCarriageReturn = 13;

// Every record back to its value at load, so that a program booted again in
// the same process never sees what an earlier run left behind.
void reset_program_state() {
  // Settings and geometry go back to their member defaults first; start_up then fills them again
  // through scr_init and load_settings.
  settings = Settings{};
  screen_geometry = ScreenGeometry{};
  machine_reset_state();
  message_shown = 0;
  way_out_reset_state();
  message_ticker = Ticker{};
  key_ticker = Ticker{};
  input_line[0] = '\0';
  saved_break_check = 1;
  capture_on = false;
  xmodem_reset_state();
  kermit_reset_state();
}

void fatal_line(const char* text) {
  con_puts(text);
  con_putc(kBell);
  con_putc(kLineFeed);
  con_putc(kCarriageReturn);
}

// The one block is split in a fixed order: screen copy, capture buffer, receive ring. Each part
// starts where the sizes before it end, so the three sizes together must not exceed the block.
void lay_out_buffers(uint8_t* block, const BufferLayout& layout) {
  screen_copy_init(block, layout.screen_copy_size);
  capture_init(block + layout.screen_copy_size, layout.capture_size);
  receive_ring.buffer = block + layout.screen_copy_size + layout.capture_size;
  receive_ring.size = layout.ring_size;
}

void show_banner() {
  const ScreenGeometry& g = screen_geometry;
  scr_goto(g.last_row, 0);
  for (int i = 0; i < g.rows + 1; ++i) con_putc(kLineFeed);
  screen_reset();
  draw_box(0, 0, 3, g.columns - 1);
  scr_goto(g.first_row + 1, 3);
  char banner[96];
  std::snprintf(banner, sizeof banner, "%s  v%s    -    Type ESCape for Menu", kProductName, kVersion);
  con_puts(banner);
}

}  // namespace

// The order matters: the memory check needs the screen geometry, and the command line is read
// after load_settings so that its port digit wins, but before com_open so that this port is the
// one opened.
void start_up(int argc, char** argv) {
  reset_program_state();
  scr_init();
  load_settings();

  const BufferLayout layout = buffer_layout(rt::memory_available());
  if (layout.avail < minimum_buffer_memory(screen_geometry.rows, screen_geometry.columns)) {
    fatal_line("**** Fatal error: not enough memory ****");
    fatal_line("**** Vesk cannot be run ****");
    dos_exit(1);
  }
  lay_out_buffers(rt::take_block(layout.avail), layout);
  capture_on = false;

  // Read before checking is switched off, since shutdown gives this value back to DOS.
  saved_break_check = dos_get_break_check();
  dos_set_break_check(0);

  show_banner();
  read_command_line(argc, argv, dos_switch_char());

  com_open();
  ticker_install();
  settings.baud_rate = baud_from_code(settings.baud_rate);
  com_set_baud(settings.baud_rate);
  message_shown = 1;
  scr_goto(screen_geometry.last_row, 0);
  // Emptied so that the first prompt has nothing to recall from start-up.
  input_line[0] = '\0';
}

int corvane_main(int argc, char** argv) {
  start_up(argc, argv);
  // Never returns: the program ends through dos_exit, so no return value is needed here.
  terminal_main_loop();
}
