// Reading an escape sequence: ESC, "[", numeric parameters separated by
// ";", and a final character that names the action.
#include "screen/escape_parser.h"

#include "machine/machine.h"
#include "screen/screen.h"

EscapeParser escape_parser;

namespace {

void start_sequence() {
  EscapeParser& p = escape_parser;
  p.count = 0;
  p.read_index = 0;
  p.digit_seen = false;
  p.parameters[0] = 0;
  emulation.escape_state = EscapeState::Sequence;
}

// Parameters past the fortieth are read but not kept.
void add_digit(uint8_t digit) {
  EscapeParser& p = escape_parser;
  p.digit_seen = true;
  if (p.count >= kMaxParameters) return;
  p.parameters[p.count] = uint16_t((p.parameters[p.count] * 10 + digit) % 256);
}

void next_parameter() {
  EscapeParser& p = escape_parser;
  p.digit_seen = false;
  if (p.count >= kMaxParameters) return;
  ++p.count;
  if (p.count < kMaxParameters) p.parameters[p.count] = 0;
}

void finish_sequence(uint8_t final) {
  EscapeParser& p = escape_parser;
  // An empty parameter after the last ";" is not counted.
  if (p.digit_seen && p.count < kMaxParameters) ++p.count;
  emulation.escape_state = EscapeState::Text;
  carry_out_final(final);
  pad_to_cursor();
  scr_goto(emulation.cursor_row, emulation.cursor_col);
}

void sequence_byte(uint8_t b) {
  if (b == '?') return;  // private modes are read as their plain counterparts
  if (b >= '0' && b <= '9') return add_digit(uint8_t(b - '0'));
  if (b == ';') return next_parameter();
  finish_sequence(b);
}

}  // namespace

void escape_byte(uint8_t b) {
  if (emulation.escape_state == EscapeState::Sequence) return sequence_byte(b);
  if (b == '[') return start_sequence();
  emulation.escape_state = EscapeState::Text;  // ESC and any other byte: both dropped
}

uint16_t take_parameter() {
  EscapeParser& p = escape_parser;
  if (p.read_index < p.count) return p.parameters[p.read_index++];
  return 1;
}

bool has_another_parameter() { return escape_parser.read_index < escape_parser.count; }

uint16_t first_parameter() { return escape_parser.count > 0 ? escape_parser.parameters[0] : 0; }
