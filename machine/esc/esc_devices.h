// The escape-console machine's devices, memory-mapped in segment E000h,
// and the layer's own state back to its values at load.
#pragma once

#include <cstdint>

#include "machine/pc/pc_vectors.h"

namespace esc {

constexpr uint16_t kDeviceSegment = 0xE000;
constexpr uint16_t kPicCommand = 0x0000;
constexpr uint16_t kPicMask = 0x0001;
constexpr uint16_t kTimerCounter0 = 0x0020;  // channel A's baud clock
constexpr uint16_t kTimerCounter1 = 0x0021;  // channel B's
constexpr uint16_t kTimerCounter2 = 0x0022;  // the tick
constexpr uint16_t kTimerControl = 0x0023;
constexpr uint16_t kSerialDataA = 0x0040;
constexpr uint16_t kSerialControlA = 0x0042;
constexpr uint16_t kSerialControlB = 0x0043;

constexpr uint8_t kSerialVector = 0x41;
constexpr uint8_t kTimerVector = 0x42;
constexpr uint8_t kNonSpecificEoi = 0x20;

inline uint8_t device_read(uint16_t offset) { return cpu::peekb(kDeviceSegment, offset); }
inline void device_write(uint16_t offset, uint8_t value) { cpu::pokeb(kDeviceSegment, offset, value); }

// Writes a count to an 8253 counter, low byte then high, after its mode
// byte, with interrupts held off.
void program_counter(uint8_t mode_byte, uint16_t counter_offset, uint16_t count);

void serial_reset();
void timer_reset();

}  // namespace esc
