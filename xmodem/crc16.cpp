#include "xmodem/crc16.h"

uint16_t crc16 = 0;

namespace {
constexpr uint16_t kPolynomial = 0x1021;
}

void crc16_reset() { crc16 = 0; }

void crc16_update(uint8_t byte) {
  // The data bits enter at bit 0 as the register shifts; the polynomial is
  // folded in whenever a 1 leaves bit 15. With two zero bytes pushed after
  // the data this is the usual XMODEM CRC, and the data followed by its own
  // CRC leaves the register at 0.
  for (int bit = 7; bit >= 0; --bit) {
    const bool carry = crc16 & 0x8000;
    crc16 = uint16_t((crc16 << 1) | ((byte >> bit) & 1));
    if (carry) crc16 ^= kPolynomial;
  }
}

uint16_t crc16_finish() {
  crc16_update(0);
  crc16_update(0);
  return crc16;
}

uint16_t crc16_value() { return crc16; }
