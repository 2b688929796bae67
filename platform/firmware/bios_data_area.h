// Offsets in the BIOS data area (segment 0040h) that the stand-in's BIOS
// keeps and that programs of the time read directly.
#pragma once

#include <cstdint>

namespace platform::bda {

constexpr uint16_t kSegment = 0x0040;

constexpr uint16_t kSerialPorts = 0x00;     // words: base ports of COM1..COM4
constexpr uint16_t kEquipment = 0x10;       // word
constexpr uint16_t kMemorySizeKb = 0x13;    // word
constexpr uint16_t kShiftFlags = 0x17;      // byte
constexpr uint16_t kKeyboardHead = 0x1A;    // word: offset of the next key to read
constexpr uint16_t kKeyboardTail = 0x1C;    // word: offset of the next free slot
constexpr uint16_t kKeyboardBuffer = 0x1E;  // 16 words: character, then scan code
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;       // byte
constexpr uint16_t kVideoColumns = 0x4A;    // word
constexpr uint16_t kCursorPosition = 0x50;  // page 0: column byte, row byte
constexpr uint16_t kCursorShape = 0x60;     // end line byte, start line byte
constexpr uint16_t kActivePage = 0x62;      // byte
constexpr uint16_t kTimerTicks = 0x6C;      // dword: ticks since midnight
constexpr uint16_t kTimerRollover = 0x70;   // byte: set when midnight passed
constexpr uint16_t kKeyboardBufferStartPointer = 0x80;  // word
constexpr uint16_t kKeyboardBufferEndPointer = 0x82;    // word

}  // namespace platform::bda
