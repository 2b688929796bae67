// The Rainbow's VT100-style console: every byte through the firmware
// console call (interrupt 18h, function 0 in DI, the character in AL);
// cursor movement and line operations as ANSI sequences, frames in the
// DEC special graphics set.
#include <cstdio>

#include "core/settings.h"
#include "machine/machine.h"
#include "machine/rainbow/rainbow_console.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kFirmware = 0x18;
constexpr uint16_t kConsoleOutput = 0;

void console_puts(const char* text) {
  while (*text) scr_putc(uint8_t(*text++));
}

void copy_string(char* to, const char* from) {
  while ((*to++ = *from++) != '\0') {
  }
}

}  // namespace

void rainbow_console_write(const char* text) { console_puts(text); }

// The whole 80 x 24 screen.
const UsableScreen usable_screen{80, 24};

void scr_init() {
  screen_geometry.columns = usable_screen.columns;
  screen_geometry.rows = usable_screen.rows;
  screen_geometry.first_row = 0;
  screen_geometry.last_row = uint16_t(usable_screen.rows - 1);
  screen_geometry.box_top_left = 0x6C;
  screen_geometry.box_top_right = 0x6B;
  screen_geometry.box_bottom_left = 0x6D;
  screen_geometry.box_bottom_right = 0x6A;
  screen_geometry.box_vertical = 0x78;
  screen_geometry.box_horizontal = 0x71;
  // ANSI mode, special graphics as the second set, shifted to it; back.
  copy_string(screen_geometry.box_begin, "\x1b<\x1b)0\x0e");
  copy_string(screen_geometry.box_end, "\x0f");
}

void scr_goto(int row, int col) {
  char sequence[16];
  std::snprintf(sequence, sizeof sequence, "\x1b[%u;%uf", unsigned(row + 1), unsigned(col + 1));
  console_puts(sequence);
}

void scr_clear_eol() { console_puts("\x1b[0K"); }
void scr_insert_line() { console_puts("\x1b[1L"); }
void scr_delete_line() { console_puts("\x1b[1M"); }

void scr_putc(uint8_t c) {
  cpu::Regs regs;
  regs.di = kConsoleOutput;
  regs.set_al(c);
  cpu::int86(kFirmware, regs);
}
