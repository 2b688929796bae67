// The screen emulation fed arbitrary received bytes. The first byte picks
// the display mode (its two low bits) and how often to look (every 1 to 16
// bytes), the rest is the line's traffic. However it is mixed, at every look
// and at the end a repaint from the screen copy must leave the console as
// it was, and the console cursor must stand on the emulated one.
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
  const size_t look_every = 1 + (data[0] / 4) % 16;
  size_t looks = 0;
  auto check = [&looks](const ScriptResult& result) {
    const std::string fault = repaint_disagreement(result);
    if (!fault.empty()) {
      std::cerr << fault << " (cursor " << result.cursor.row << "," << result.cursor.col
                << ") at look " << looks << "\n";
      std::abort();
    }
    ++looks;
  };
  check(run_script_in_chunks(traffic, mode, look_every, check));
  return 0;
}
