// The console of the ANSI-console build: every byte through DOS fast
// console output (interrupt 29h), the screen operations as ANSI sequences.
#include "machine/ansi/ansi_console_output.h"
#include "machine/machine.h"
#include "machine/pc/pc_geometry.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kFastConsoleOutput = 0x29;
constexpr uint8_t kEsc = 0x1B;

void write_number(unsigned value) {
  char digits[6];
  int count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < 6);
  while (count > 0) scr_putc(uint8_t(digits[--count]));
}

}  // namespace

void console_write_sequence(const char* after_escape) {
  scr_putc(kEsc);
  for (const char* c = after_escape; *c != '\0'; ++c) scr_putc(uint8_t(*c));
}

// 79 of the console's 80 columns, so that nothing the program writes ever
// makes the console wrap; all 25 rows.
const UsableScreen usable_screen{79, 25};

void scr_init() {
  set_pc_screen_geometry(usable_screen);
  console_write_sequence("[7h");
}

void scr_goto(int row, int col) {
  console_write_sequence("[");
  write_number(unsigned(row + 1));
  scr_putc(';');
  write_number(unsigned(col + 1));
  scr_putc('f');
}

void scr_clear_eol() { console_write_sequence("[0K"); }

void scr_insert_line() { console_write_sequence("[1L"); }

void scr_delete_line() { console_write_sequence("[1M"); }

void scr_putc(uint8_t c) {
  cpu::Regs regs;
  regs.set_al(c);
  cpu::int86(kFastConsoleOutput, regs);
}
