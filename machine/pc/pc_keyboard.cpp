// The PC keyboard through the BIOS (interrupt 16h).
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kKeyboard = 0x16;
constexpr uint8_t kReadKey = 0x00, kKeyAvailable = 0x01;

// The scan code of an extended key, kept for the call after the one that
// returned its first half.
uint8_t pending_scan_code = 0;

}  // namespace

void pc_keyboard_reset() { pending_scan_code = 0; }

int kbd_read() {
  if (pending_scan_code != 0) {
    int code = pending_scan_code;
    pending_scan_code = 0;
    return code;
  }
  cpu::Regs regs;
  regs.set_ah(kKeyAvailable);
  cpu::int86(kKeyboard, regs);
  if (regs.flags & cpu::kZeroFlag) return -1;
  regs = cpu::Regs{};
  regs.set_ah(kReadKey);
  cpu::int86(kKeyboard, regs);
  if (regs.al() == 0) {
    pending_scan_code = regs.ah();
    return 0;
  }
  return regs.al();
}
