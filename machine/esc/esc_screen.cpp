// The escape-sequence console, written byte by byte through DOS fast
// console output (interrupt 29h).
#include "core/settings.h"
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kFastConsoleOutput = 0x29;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCoordinateBias = 32;

void console_out(uint8_t byte) {
  cpu::Regs regs;
  regs.set_al(byte);
  cpu::int86(kFastConsoleOutput, regs);
}

void escape(char final_byte) {
  console_out(kEscape);
  console_out(uint8_t(final_byte));
}

}  // namespace

// The 24 rows of text; the status line below them is not the program's.
const UsableScreen usable_screen{80, 24};

void scr_init() {
  screen_geometry.columns = usable_screen.columns;
  screen_geometry.rows = usable_screen.rows;
  screen_geometry.first_row = 0;
  screen_geometry.last_row = uint16_t(usable_screen.rows - 1);
  screen_geometry.box_top_left = 0xC9;
  screen_geometry.box_top_right = 0xBB;
  screen_geometry.box_bottom_left = 0xC8;
  screen_geometry.box_bottom_right = 0xBC;
  screen_geometry.box_vertical = 0xBA;
  screen_geometry.box_horizontal = 0xCD;
  screen_geometry.box_begin[0] = '\0';
  screen_geometry.box_end[0] = '\0';
  // Reset, cursor on, underline cursor, key click off, CR and LF plain,
  // wrap at the right edge, the standard character set.
  static constexpr uint8_t kConsoleSetUp[] = {0x1B, 0x7A, 0x1B, 0x79, 0x35, 0x1B, 0x79,
                                              0x34, 0x1B, 0x32, 0x1B, 0x79, 0x38, 0x1B,
                                              0x79, 0x39, 0x1B, 0x76, 0x0F};
  for (uint8_t byte : kConsoleSetUp) console_out(byte);
}

void scr_goto(int row, int col) {
  escape('Y');
  console_out(uint8_t(row + kCoordinateBias));
  console_out(uint8_t(col + kCoordinateBias));
}

void scr_clear_eol() { escape('K'); }
void scr_insert_line() { escape('L'); }
void scr_delete_line() { escape('M'); }
void scr_putc(uint8_t c) { console_out(c); }
