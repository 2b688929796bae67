#include "platform/firmware/bios_video.h"

#include "platform/consoles/text_screen.h"

namespace platform {
namespace {

constexpr uint8_t kTextMode80 = 0x03;
constexpr uint8_t kBel = 0x07, kBs = 0x08, kLf = 0x0A, kCr = 0x0D;
constexpr int kLastRow = TextScreen::kRows - 1;
constexpr int kLastColumn = TextScreen::kColumns - 1;

}  // namespace

void BiosVideo::call(cpu::Regs& regs) {
  switch (regs.ah()) {
    case 0x00: return set_mode(regs);
    case 0x01: return set_cursor_shape(regs);
    case 0x02: return set_cursor(regs);
    case 0x03: return get_cursor(regs);
    case 0x06: return scroll_up(regs);
    case 0x07: return scroll_down(regs);
    case 0x08: return read_cell(regs);
    case 0x09: return write_cells(regs, true);
    case 0x0A: return write_cells(regs, false);
    case 0x0E: return teletype(regs);
    case 0x0F: return get_mode(regs);
    default: return;  // graphics, palette and pages: nothing to do in this mode
  }
}

// 00h: any mode number gives the 80-column text mode, cleared.
void BiosVideo::set_mode(cpu::Regs&) { screen_.clear(); }

// 01h: CH start line, CL end line (kept for 03h; the host draws its own cursor).
void BiosVideo::set_cursor_shape(cpu::Regs& regs) { cursor_shape_ = regs.cx; }

// 02h: DH row, DL column.
void BiosVideo::set_cursor(cpu::Regs& regs) { screen_.set_cursor(regs.dh(), regs.dl()); }

// 03h: DH row, DL column, CX cursor shape.
void BiosVideo::get_cursor(cpu::Regs& regs) {
  regs.set_dh(uint8_t(screen_.cursor_row()));
  regs.set_dl(uint8_t(screen_.cursor_col()));
  regs.cx = cursor_shape_;
}

// 06h, 07h: AL lines (0 blanks the window), BH blank attribute, window
// from CH,CL (top, left) to DH,DL (bottom, right).
void BiosVideo::scroll_up(cpu::Regs& regs) {
  screen_.scroll_up(regs.ch(), regs.cl(), regs.dh(), regs.dl(), regs.al(), regs.bh());
}

void BiosVideo::scroll_down(cpu::Regs& regs) {
  screen_.scroll_down(regs.ch(), regs.cl(), regs.dh(), regs.dl(), regs.al(), regs.bh());
}

// 08h: AL character, AH attribute at the cursor.
void BiosVideo::read_cell(cpu::Regs& regs) {
  int row = screen_.cursor_row(), col = screen_.cursor_col();
  regs.set_al(screen_.char_at(row, col));
  regs.set_ah(screen_.attr_at(row, col));
}

// 09h (AL with attribute BL) and 0Ah (AL, attributes kept): CX cells from
// the cursor on, running on into the next rows; the cursor stays.
void BiosVideo::write_cells(cpu::Regs& regs, bool with_attr) {
  int row = screen_.cursor_row(), col = screen_.cursor_col();
  for (uint16_t n = 0; n < regs.cx && row <= kLastRow; ++n) {
    uint8_t attr = with_attr ? regs.bl() : screen_.attr_at(row, col);
    screen_.set_cell(row, col, regs.al(), attr);
    if (++col > kLastColumn) {
      col = 0;
      ++row;
    }
  }
}

void BiosVideo::next_line() {
  if (screen_.cursor_row() < kLastRow) {
    screen_.set_cursor(screen_.cursor_row() + 1, screen_.cursor_col());
  } else {
    // The new bottom row takes the attribute of the cell the cursor was on.
    uint8_t attr = screen_.attr_at(kLastRow, screen_.cursor_col());
    screen_.scroll_up(0, 0, kLastRow, kLastColumn, 1, attr);
  }
}

// 0Eh: AL as a teletype would: BEL rings, BS steps left (not past column
// 0, erasing nothing), LF moves down, CR returns; anything else is written
// with the cell's attribute kept and the cursor advances, wrapping at the
// right edge; the screen scrolls up at the bottom.
void BiosVideo::teletype(cpu::Regs& regs) {
  int row = screen_.cursor_row(), col = screen_.cursor_col();
  switch (regs.al()) {
    case kBel:
      screen_.ring();
      return;
    case kBs:
      if (col > 0) screen_.set_cursor(row, col - 1);
      return;
    case kLf:
      next_line();
      return;
    case kCr:
      screen_.set_cursor(row, 0);
      return;
    default:
      break;
  }
  screen_.set_cell(row, col, regs.al(), screen_.attr_at(row, col));
  if (col < kLastColumn) {
    screen_.set_cursor(row, col + 1);
    return;
  }
  screen_.set_cursor(row, 0);
  next_line();
}

// 0Fh: AL mode, AH columns, BH page.
void BiosVideo::get_mode(cpu::Regs& regs) {
  regs.set_al(kTextMode80);
  regs.set_ah(TextScreen::kColumns);
  regs.set_bh(0);
}

}  // namespace platform
