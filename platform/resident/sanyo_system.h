// The resident part of the Sanyo MBC-555's MS-DOS, at segment 0040h, as a
// program meets it: the timer tick on vector F8h, and two of the system's
// serial routines that this tick runs.
//
// The system keeps the 8251 for its own serial device. On every tick it
// runs its receive routine, which takes a waiting received byte for itself,
// and its line routine; each routine ends by writing the system's own
// command (0x33: transmitter on, DTR, RTS, error reset, receiver off until
// it next reads) to the 8251 with an OUT 2Ah instruction. A program that
// drives the 8251 itself therefore loses the character being received at
// each tick, and sees a break or a dropped DTR of its own end within 10 ms.
// Before a program opens the port the receiver stays off, so what the far
// end says waits for it.
//
// The routines are code in memory, and the model reads that code as the
// CPU would: a routine whose first byte is RET (C3h) returns at once, and
// an OUT whose two bytes are no longer E6h 2Ah writes nothing. So a program
// that patches those bytes takes the system out of the way. Where they sit
// is the system version's (SanyoSystemLayout); a later or foreign version
// has them elsewhere.
#pragma once

#include <cstdint>

#include "platform/cpu/cpu_api.h"

namespace platform {

class FarMemory;
class Usart8251;

struct SanyoSystemLayout {
  uint16_t receive_routine = 0x20D9;  // each starts with PUSH AX (50h)
  uint16_t line_routine = 0x20E0;
  uint16_t receive_out = 0x235D;  // OUT 2Ah, AL (E6h 2Ah) at the receive routine's end
  uint16_t line_out = 0x2364;     // the line routine's
};

class SanyoSystem {
 public:
  static constexpr uint16_t kSegment = 0x0040;
  static constexpr uint8_t kSystemCommand = 0x33;

  SanyoSystem(FarMemory& memory, Usart8251& usart) : memory_(memory), usart_(usart) {}

  // Loads the system's code bytes into memory, as booting does.
  void load(const SanyoSystemLayout& layout);
  // The same places as a program that took the serial port over leaves
  // them: RET at each routine, NOP NOP for each OUT.
  void patch_as_a_program_did();

  // The vector-F8h handler. The 8259 runs in automatic end of interrupt,
  // so the tick signals nothing.
  void tick(cpu::Regs& regs);

  // Received bytes the system took for itself.
  uint64_t bytes_taken() const { return bytes_taken_; }

 private:
  bool routine_runs(uint16_t entry) const;
  void out_2a(uint16_t at);

  FarMemory& memory_;
  Usart8251& usart_;
  SanyoSystemLayout layout_{};
  uint64_t bytes_taken_ = 0;
};

}  // namespace platform
