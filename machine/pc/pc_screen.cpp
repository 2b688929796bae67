// The PC console through BIOS video (interrupt 10h, display page 0).
#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_console.h"
#include "machine/pc/pc_geometry.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kSetCursor = 0x02, kGetCursor = 0x03, kScrollUp = 0x06,
                  kScrollDown = 0x07, kWriteChars = 0x0A, kTeletype = 0x0E;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr int kBiosWidth = 80;

struct CursorPosition {
  uint8_t row;
  uint8_t col;
};

// BIOS function 03h returns the position in DX, row in DH and column in DL, both counted from 0.
CursorPosition read_cursor() {
  cpu::Regs regs;
  regs.set_ah(kGetCursor);
  regs.set_bh(0);
  cpu::int86(kVideo, regs);
  return {regs.dh(), regs.dl()};
}

// Scrolls the window from the cursor row to `bottom_row` by one line.
void scroll_from_cursor_row(uint8_t function, int bottom_row) {
  cpu::Regs regs;
  regs.set_ah(function);
  // One line; a count of 0 would make the BIOS blank the whole window.
  regs.set_al(1);
  regs.set_bh(kBlankAttribute);
  // read_cursor fills its own Regs, so the values already set here survive the nested interrupt.
  regs.set_ch(read_cursor().row);
  regs.set_cl(0);
  regs.set_dh(uint8_t(bottom_row));
  // Window corners are inclusive and zero-based: 80 columns give 79.
  regs.set_dl(uint8_t(screen_geometry.columns - 1));
  cpu::int86(kVideo, regs);
}

}  // namespace

// The whole 80 x 25 text screen.
const UsableScreen usable_screen{80, 25};

void scr_init() { set_pc_screen_geometry(usable_screen); }

void scr_goto(int row, int col) {
  cpu::Regs regs;
  regs.set_ah(kSetCursor);
  regs.set_bh(0);
  regs.set_dh(uint8_t(row));
  regs.set_dl(uint8_t(col));
  cpu::int86(kVideo, regs);
}

void scr_clear_eol() {
  CursorPosition at = read_cursor();
  cpu::Regs regs;
  regs.set_ah(kWriteChars);
  regs.set_al(' ');
  regs.set_bh(0);
  // From column 70 this writes 10 spaces, ending exactly at column 79 without running into the
  // next row.
  regs.cx = uint16_t(kBiosWidth - at.col);
  cpu::int86(kVideo, regs);
  scr_goto(at.row, at.col);
}

void pc_insert_line_down_to(int bottom_row) { scroll_from_cursor_row(kScrollDown, bottom_row); }

// Rows below the cursor row move up over it, and last_row becomes blank.
void scr_delete_line() { scroll_from_cursor_row(kScrollUp, screen_geometry.last_row); }

// Teletype output advances the cursor itself, acts on BEL, BS, CR and LF, and scrolls at the
// bottom of the screen.
void scr_putc(uint8_t c) {
  cpu::Regs regs;
  regs.set_ah(kTeletype);
  regs.set_al(c);
  regs.set_bh(0);
  regs.set_bl(kBlankAttribute);
  cpu::int86(kVideo, regs);
}
