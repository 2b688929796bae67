// The machine's first megabyte: the vector table at 0000:0000, the BIOS data
// area at 0040:0000, the PSP, video memory at B800:0000.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class FarMemory {
 public:
  static constexpr uint32_t kSize = 1u << 20;

  FarMemory() : bytes_(kSize, 0) {}

  static uint32_t linear(uint16_t seg, uint16_t off) {
    return ((uint32_t(seg) << 4) + off) & (kSize - 1);
  }
  uint8_t read8(uint16_t seg, uint16_t off) const { return bytes_[linear(seg, off)]; }
  uint16_t read16(uint16_t seg, uint16_t off) const {
    return uint16_t(read8(seg, off) | (read8(seg, uint16_t(off + 1)) << 8));
  }
  void write8(uint16_t seg, uint16_t off, uint8_t v) { bytes_[linear(seg, off)] = v; }
  void write16(uint16_t seg, uint16_t off, uint16_t v) {
    write8(seg, off, uint8_t(v));
    write8(seg, uint16_t(off + 1), uint8_t(v >> 8));
  }
  void clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace platform
