/*
 * Passes video and keyboard interrupts to their services and marks CPU work only when the screen
 * version or the buffer head has moved.
 */
#include "platform/firmware/bios_console.h"

#include "platform/cpu/cpu.h"

namespace platform {
namespace {

constexpr uint8_t kTeletype = 0x0E;

}  // namespace

BiosConsole::BiosConsole(FarMemory& memory, Cpu& cpu)
    : cpu_(cpu), screen_(memory), keyboard_(memory), video_(screen_) {
  // The hook captures this object's address, so the console must stay where it was built.
  keyboard_.wait_for_key = [this] { cpu_.wait_turn(); };
}

void BiosConsole::power_on() {
  screen_.clear();
  video_.reset();
  keyboard_.reset();
}

void BiosConsole::video_call(cpu::Regs& regs) {
  const uint64_t before = screen_.version();
  video_.call(regs);
  if (screen_.version() != before) cpu_.mark_work();
}

void BiosConsole::keyboard_call(cpu::Regs& regs) {
  const uint16_t before = keyboard_.head();
  keyboard_.call(regs);
  if (keyboard_.head() != before) cpu_.mark_work();
}

// Calls the video service directly, so unlike video_call it marks no work.
void BiosConsole::write_text(std::string_view text) {
  for (char c : text) {
    cpu::Regs regs;
    regs.set_ah(kTeletype);
    regs.set_al(uint8_t(c));
    video_.call(regs);
  }
}

}  // namespace platform
