/*
 * Advances the tick count, held in memory as two words with the low one first, then runs the user
 * hook and acknowledges the PIC last.
 */
#include "platform/firmware/bios_timer.h"

#include "platform/firmware/bios_data_area.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/chips/pic8259.h"

namespace platform {
namespace {

constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr int kPicCommand = 0;

}  // namespace

void BiosTimer::tick(cpu::Regs& regs) {
  uint32_t ticks = memory_.read16(bda::kSegment, bda::kTimerTicks) |
                   uint32_t(memory_.read16(bda::kSegment, bda::kTimerTicks + 2)) << 16;
  // The tick after 1800AFh stores 0 and sets the rollover byte, which this handler never clears.
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    memory_.write8(bda::kSegment, bda::kTimerRollover, 1);
  }
  memory_.write16(bda::kSegment, bda::kTimerTicks, uint16_t(ticks));
  memory_.write16(bda::kSegment, bda::kTimerTicks + 2, uint16_t(ticks >> 16));
  // The new count is already stored, so the hook can read it.
  cpu_.software_interrupt(kUserTickVector, regs);
  pic_.write(kPicCommand, kNonSpecificEoi);
}

}  // namespace platform
