// The BIOS keyboard: the 16-key type-ahead buffer in the BIOS data area
// (0040:001E) that interrupt 16h reads, filled by the host side with the
// character and scan code of each key, as the keyboard interrupt would.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/cpu_api.h"
#include "platform/consoles/keyboard.h"

namespace platform {

class FarMemory;

class BiosKeyboard final : public Keyboard {
 public:
  explicit BiosKeyboard(FarMemory& memory);

  // Queues a key; false (and the key lost, as the BIOS beeps) when the
  // buffer is full. Extended keys have character 0 and their scan code.
  bool push_key(uint8_t character, uint8_t scan_code) override;
  bool empty() const override;

  void reset();

  // The next key (scan code high, character low) taken from the buffer,
  // or -1 when it is empty: for a DOS console driver reading it directly.
  int take_key();

  // Interrupt 16h, functions 00h (read, waiting), 01h (peek, ZF) and 02h
  // (shift flags); 10h..12h act alike. AH is the scan code, AL the
  // character. `wait_for_key` lets time pass and interrupts run until a
  // key is queued.
  void call(cpu::Regs& regs);
  std::function<void()> wait_for_key;

  // Offset (in segment 0040h) of the next key to read; moves when one is read.
  uint16_t head() const;

 private:
  uint16_t tail() const;
  static uint16_t next_slot(uint16_t slot);

  FarMemory& memory_;
};

// PC scan codes of the keys the host maps.
namespace scan {
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F,
                  F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B,
                  Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51,
                  Ins = 0x52, Del = 0x53;
constexpr uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C,
                  Space = 0x39;
}  // namespace scan

}  // namespace platform
