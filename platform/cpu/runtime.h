// The C runtime's memory, as a DOS program sees it: what is left above the
// program's image, and the one block taken from it.
#pragma once

#include <cstdint>

namespace rt {

// Bytes the program may still take for its buffers.
uint32_t memory_available();

// Takes `size` bytes (at most memory_available()); nullptr when there is not
// that much. The block is the machine's and lives until the program ends.
uint8_t* take_block(uint32_t size);

}  // namespace rt
