// The shape of one asynchronous character on the line, as a serial chip's
// registers set it: a start bit, 5 to 8 data bits, an optional parity bit
// and 1, 1.5 or 2 stop bits. The chips count a character's time in half
// bits, so that 1.5 stop bits come out exact.
#pragma once

#include <cstdint>

namespace platform {

struct LineFormat {
  enum class StopBits { one, one_and_half, two };

  int data_bits = 8;
  bool parity = false;
  StopBits stop_bits = StopBits::one;

  // Half bits of the whole character, start bit to the end of its stop bits.
  uint64_t half_bits() const {
    uint64_t halves = 2 * uint64_t(1 + data_bits + (parity ? 1 : 0));
    switch (stop_bits) {
      case StopBits::one: halves += 2; break;
      case StopBits::one_and_half: halves += 3; break;
      case StopBits::two: halves += 4; break;
    }
    return halves;
  }

  // The data bits of a byte, as the character carries them.
  uint8_t data_mask() const { return uint8_t((1u << data_bits) - 1); }
};

}  // namespace platform
