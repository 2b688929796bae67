// The screen emulation fed arbitrary received bytes. The first byte picks
// the display mode, the rest is the line's traffic. However it is mixed, a
// repaint from the screen copy must leave the console as it was, and the
// console cursor must stand on the emulated one.
//
// Control characters that a mode hands to the console untouched (None:
// ESC, CAN and those without a meaning of their own; Filter: ESC and CAN;
// VT102: those without a meaning) are left out of the traffic: the console
// draws them as it likes, outside the copy, so no repaint can restore them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "screen/screen_script.h"

using namespace screen_test;

namespace {

bool passed_to_console(uint8_t c, TerminalType mode) {
  if (mode == TerminalType::Monitor || c >= 0x20) return false;
  switch (c) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
      return false;
    case 0x18: case 0x1B:
      return mode != TerminalType::VT102;
    default:
      return mode != TerminalType::Filter;
  }
}

// A row with its control bytes as \xNN, for the message.
std::string shown(const std::string& row) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : row) {
    if (c >= ' ' && c < 0x7F && c != '\\') out += char(c);
    else out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr TerminalType kModes[] = {TerminalType::None, TerminalType::Filter,
                                            TerminalType::VT102, TerminalType::Monitor};
  const TerminalType mode = kModes[data[0] % 4];
  std::string traffic;
  for (size_t i = 1; i < size; ++i) {
    if (!passed_to_console(data[i], mode)) traffic.push_back(char(data[i]));
  }
  const ScriptResult result = run_script(traffic, mode);
  for (int r = 0; r < kRows; ++r) {
    std::string console = result.console[size_t(r)];
    const std::string& repainted = result.repainted[size_t(r)];
    // The bottom-right cell is never drawn by a repaint.
    if (r == kRows - 1) console[kColumns - 1] = repainted[kColumns - 1];
    if (console != repainted) {
      std::cerr << "row " << r << ": console [" << shown(console) << "] repaint [" << shown(repainted) << "]\n";
      std::abort();
    }
  }
  if (!(result.console_cursor == result.cursor) || !(result.console_cursor_repainted == result.cursor)) {
    std::cerr << "console cursor " << result.console_cursor.row << "," << result.console_cursor.col
              << " after repaint " << result.console_cursor_repainted.row << ","
              << result.console_cursor_repainted.col << " emulated " << result.cursor.row << ","
              << result.cursor.col << "\n";
    std::abort();
  }
  return 0;
}
