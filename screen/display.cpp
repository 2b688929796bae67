// display_byte: the one entry for everything terminal mode shows. It
// applies the display mode, feeds conversation capture, carries out the
// control characters and hands escape sequences to the parser.
#include "core/capture.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "screen/escape_parser.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kNul = 0x00, kBel = 0x07, kBs = 0x08, kTab = 0x09, kLf = 0x0A, kVt = 0x0B,
                  kFf = 0x0C, kCr = 0x0D, kCan = 0x18, kEsc = 0x1B;
constexpr uint16_t kTabWidth = 8;

TerminalType display_mode() {
  switch (settings.terminal_type) {
    case uint16_t(TerminalType::Filter): return TerminalType::Filter;
    case uint16_t(TerminalType::VT102): return TerminalType::VT102;
    case uint16_t(TerminalType::Monitor): return TerminalType::Monitor;
    default: return TerminalType::None;
  }
}

// Monitor mode shows a control byte as "<nn>", "<~nn>" with bit 7 set;
// each visible character goes through display_byte, so capture sees them.
void render_control(uint8_t c) {
  const uint8_t low = c & 0x7F;
  display_byte('<');
  if (c & 0x80) display_byte('~');
  display_byte(uint8_t('0' + low / 10));
  display_byte(uint8_t('0' + low % 10));
  display_byte('>');
}

void backspace() {
  Emulation& e = emulation;
  if (e.cursor_col == 0) {
    if (e.cursor_row == 0) return;
    --e.cursor_row;
    e.cursor_col = uint16_t(screen_geometry.columns - 1);
    scr_goto(e.cursor_row, e.cursor_col);
    // Text written from here on must survive a repaint of the row.
    pad_to_cursor();
    return;
  }
  --e.cursor_col;
  con_putc(kBs);
}

void tab() {
  const uint16_t last_col = uint16_t(screen_geometry.columns - 1);
  for (;;) {
    const uint16_t col = emulation.cursor_col;
    put_char(' ');
    if (!emulation.auto_wrap && col == last_col) return;  // the last column stops it
    if (emulation.cursor_col % kTabWidth == 0) return;
  }
}

void carriage_return() {
  con_putc(kCr);
  emulation.cursor_col = 0;
}

// ESC, CAN and the control characters without a meaning of their own.
void other_control(uint8_t c, TerminalType mode) {
  const bool vt102 = mode == TerminalType::VT102;
  if (c == kEsc && vt102) {
    emulation.escape_state = EscapeState::Escape;  // a sequence in progress starts over
    return;
  }
  if (c == kCan && vt102) {
    emulation.escape_state = EscapeState::Text;
    return;
  }
  if (c != kEsc && c != kCan) {
    emulation.escape_state = EscapeState::Text;
    if (mode == TerminalType::Filter) return;  // dropped
  }
  con_putc(c);  // the console makes of it what it will
}

void control_character(uint8_t c, TerminalType mode) {
  switch (c) {
    case kNul: return;
    case kBel: return con_putc(kBel);
    case kBs: return backspace();
    case kTab: return tab();
    case kLf:
    case kVt:
    case kFf: return line_feed();
    case kCr: return carriage_return();
    default: return other_control(c, mode);
  }
}

}  // namespace

void display_byte(uint8_t c) {
  const TerminalType mode = display_mode();
  if (mode == TerminalType::Monitor) {
    if ((c & 0x7F) < 0x20 && c != kCr && c != kLf) return render_control(c);
    if (c & 0x80) {
      display_byte('~');
      c &= 0x7F;
    }
  }
  if (capture_on) capture_byte(c);
  if (c < 0x20) return control_character(c, mode);
  switch (emulation.escape_state) {
    case EscapeState::Text: return put_char(c);
    case EscapeState::Escape:
    case EscapeState::Sequence: return escape_byte(c & 0x7F);
    default: emulation.escape_state = EscapeState::Text; return;
  }
}
