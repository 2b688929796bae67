// The keyboard through DOS direct console input (function 06h with DL =
// FFh), which never waits: DOS delivers an extended key as 0 followed by
// its scan code.
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kDirectConsoleIo = 0x06;
constexpr uint8_t kInputRequest = 0xFF;

}  // namespace

int kbd_read() {
  cpu::Regs regs;
  regs.set_ah(kDirectConsoleIo);
  regs.set_dl(kInputRequest);
  cpu::int86(kDos, regs);
  if (regs.flags & cpu::kZeroFlag) return -1;
  return regs.al();
}
