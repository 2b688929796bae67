#include "core/dos.h"

#include "platform/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kBreakCheck = 0x33, kSwitchChar = 0x37, kExit = 0x4C;

cpu::Regs dos_call(uint8_t function, uint8_t al, uint8_t dl = 0) {
  cpu::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.set_dl(dl);
  cpu::int86(kDos, regs);
  return regs;
}

}  // namespace

void dos_exit(uint8_t code) {
  // DOS does not come back from the exit call.
  for (;;) dos_call(kExit, code);
}

uint8_t dos_get_break_check() { return dos_call(kBreakCheck, 0).dl(); }

void dos_set_break_check(uint8_t on) { dos_call(kBreakCheck, 1, on); }

char dos_switch_char() { return char(dos_call(kSwitchChar, 0).dl()); }
