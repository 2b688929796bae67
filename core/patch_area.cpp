// The patch area: the installation defaults, kept as a block of bytes inside
// the program file where an installer (or the corvane_patch tool) finds it
// by its marker and edits it. The program reads it back byte by byte at
// start-up, so an edited file takes effect without a rebuild.
#include <cstddef>

#include "core/settings.h"

namespace {

constexpr void put_word(PatchArea& area, uint16_t offset, uint16_t value) {
  area.bytes[offset] = uint8_t(value);
  area.bytes[offset + 1] = uint8_t(value >> 8);
}

constexpr void put_text(PatchArea& area, uint16_t offset, const char* text) {
  for (size_t i = 0; text[i] != '\0'; ++i) area.bytes[offset + i] = uint8_t(text[i]);
}

constexpr PatchArea shipped_patch_area() {
  PatchArea area{};
  // Two zero bytes, then a near jump over the block to the start-up code.
  area.bytes[2] = 0xE9;
  area.bytes[3] = 0x13;
  area.bytes[4] = 0x02;
  put_text(area, patch_offset::marker, kPatchMarker);
  put_word(area, patch_offset::command_key, 0x1B);
  put_word(area, patch_offset::escape_key, 0x1B);
  put_word(area, patch_offset::terminal_type, 2);
  put_word(area, patch_offset::add_linefeeds, 0);
  put_word(area, patch_offset::half_duplex, 0);
  put_word(area, patch_offset::so_mode, 1);
  put_word(area, patch_offset::transfer_mode, 1);
  put_word(area, patch_offset::use_crc, 1);
  put_word(area, patch_offset::baud_rate, 0);
  put_word(area, patch_offset::parity, 0);
  put_text(area, patch_offset::phone_file, "Corvane.P");
  put_word(area, patch_offset::com_port, 0);
  return area;
}

}  // namespace

// Kept in a section of its own so that it stays one contiguous block that
// the linker does not merge or drop.
__attribute__((section(".corvane_patch"), used))
volatile PatchArea patch_area = shipped_patch_area();

uint16_t patch_word(uint16_t offset) {
  return uint16_t(patch_area.bytes[offset] | (patch_area.bytes[offset + 1] << 8));
}
