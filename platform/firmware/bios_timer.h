// The BIOS timer tick (interrupt 8, IRQ0): counts the time of day in the
// BIOS data area, runs the user tick hook (interrupt 1Ch) and acknowledges
// the interrupt at the PIC.
#pragma once

#include <cstdint>

#include "platform/cpu/cpu_api.h"

namespace platform {

class Cpu;
class FarMemory;
class Pic8259;

class BiosTimer {
 public:
  // Ticks in a day at 1,193,182 / 65,536 Hz; the count starts over at 0.
  static constexpr uint32_t kTicksPerDay = 0x1800B0;
  static constexpr uint8_t kUserTickVector = 0x1C;

  BiosTimer(FarMemory& memory, Pic8259& pic, Cpu& cpu) : memory_(memory), pic_(pic), cpu_(cpu) {}

  // The interrupt 8 handler.
  void tick(cpu::Regs& regs);

 private:
  FarMemory& memory_;
  Pic8259& pic_;
  Cpu& cpu_;
};

}  // namespace platform
