/*
 * Models resident routines through a few code bytes in emulated memory rather than by executing
 * them. load() plants the bytes and remembers their addresses, patch_as_a_program_did() overwrites
 * them, and each tick() reads them again to decide which 8251 accesses still happen. load() must
 * therefore come first.
 */
#include "platform/resident/sanyo_system.h"

#include "platform/cpu/far_memory.h"
#include "platform/chips/usart8251.h"

namespace platform {
namespace {

constexpr uint8_t kPushAx = 0x50, kReturn = 0xC3, kOutImmediate = 0xE6, kUsartControlPort = 0x2A,
                  kNoOperation = 0x90;
constexpr int kUsartData = 0, kUsartControl = 1;
constexpr uint8_t kReceiverReady = 0x02;

}  // namespace

void SanyoSystem::load(const SanyoSystemLayout& layout) {
  layout_ = layout;
  bytes_taken_ = 0;
  memory_.write8(kSegment, layout.receive_routine, kPushAx);
  memory_.write8(kSegment, layout.line_routine, kPushAx);
  for (uint16_t at : {layout.receive_out, layout.line_out}) {
    memory_.write8(kSegment, at, kOutImmediate);
    memory_.write8(kSegment, uint16_t(at + 1), kUsartControlPort);
  }
}

void SanyoSystem::patch_as_a_program_did() {
  memory_.write8(kSegment, layout_.receive_routine, kReturn);
  memory_.write8(kSegment, layout_.line_routine, kReturn);
  for (uint16_t at : {layout_.receive_out, layout_.line_out}) {
    memory_.write8(kSegment, at, kNoOperation);
    memory_.write8(kSegment, uint16_t(at + 1), kNoOperation);
  }
}

void SanyoSystem::tick(cpu::Regs&) {
  if (routine_runs(layout_.receive_routine)) {
    if (usart_.read(kUsartControl) & kReceiverReady) {
      // The value is discarded: the byte is counted, but a program can no longer read it.
      usart_.read(kUsartData);
      ++bytes_taken_;
    }
    // Reached whether or not a byte was waiting; patching only the OUT stops this write but not
    // the taking above.
    out_2a(layout_.receive_out);
  }
  if (routine_runs(layout_.line_routine)) out_2a(layout_.line_out);
}

bool SanyoSystem::routine_runs(uint16_t entry) const {
  return memory_.read8(kSegment, entry) != kReturn;
}

void SanyoSystem::out_2a(uint16_t at) {
  // Both bytes must match, so changing either one is enough to stop the write.
  if (memory_.read8(kSegment, at) == kOutImmediate &&
      memory_.read8(kSegment, uint16_t(at + 1)) == kUsartControlPort) {
    usart_.write(kUsartControl, kSystemCommand);
  }
}

}  // namespace platform
