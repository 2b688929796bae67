/*
 * Fills the shared settings from the patch area and derives what the line needs from them. A speed
 * code becomes a real rate while loading, and the other words are copied as stored. The parity and
 * timing functions work on single values and change no settings.
 */
#include "core/settings.h"

Settings settings;
ScreenGeometry screen_geometry;

uint16_t baud_from_code(uint16_t code) {
  switch (code) {
    case 0: return 300;
    case 1: return 1200;
    case 2: return 9600;
    default: return code;
  }
}

void load_settings() {
  settings.command_key = uint8_t(patch_word(patch_offset::command_key));
  settings.escape_key = uint8_t(patch_word(patch_offset::escape_key));
  settings.terminal_type = patch_word(patch_offset::terminal_type);
  settings.add_linefeeds = patch_word(patch_offset::add_linefeeds);
  settings.half_duplex = patch_word(patch_offset::half_duplex);
  settings.so_mode = patch_word(patch_offset::so_mode);
  settings.transfer_mode = patch_word(patch_offset::transfer_mode);
  settings.use_crc = patch_word(patch_offset::use_crc);
  settings.baud_rate = baud_from_code(patch_word(patch_offset::baud_rate));
  settings.parity = patch_word(patch_offset::parity);
  (void)patch_word(patch_offset::reserved_83);
  (void)patch_word(patch_offset::reserved_85);
  settings.com_port = int16_t(patch_word(patch_offset::com_port));
}

namespace {

bool odd_number_of_ones(uint8_t seven_bits) {
  int ones = 0;
  // Each step clears the lowest set bit, so the loop runs once per one: 0x41 becomes 0x40, then 0,
  // giving 2.
  for (uint8_t b = seven_bits; b != 0; b &= uint8_t(b - 1)) ++ones;
  return ones & 1;
}

}  // namespace

uint16_t two_characters_10ms() {
  // A zero rate counts as 300, which avoids a division by zero. The result is 8 ticks at 300 baud,
  // 3 at 1200 and 2 at 9600.
  const uint16_t baud = settings.baud_rate > 0 ? settings.baud_rate : 300;
  return uint16_t(2 + 2000 / baud);
}

uint8_t apply_parity(uint8_t byte, uint16_t parity) {
  const uint8_t low7 = byte & 0x7F;
  // For 0x41, with two ones, odd parity gives 0xC1 and even parity 0x41.
  switch (parity & 7) {
    case 1: return odd_number_of_ones(low7) ? low7 : uint8_t(low7 | 0x80);  // odd
    case 2: return odd_number_of_ones(low7) ? uint8_t(low7 | 0x80) : low7;  // even
    case 3: return low7;                                                   // zero
    case 4: return uint8_t(byte | 0x80);                                   // mark
    default: return byte;                                                  // none
  }
}
