// Direct console input and output (function 06h): DL = FFh takes a key
// without waiting (ZF set when none; an extended key comes as 0, then its
// scan code on the next call); any other DL is written to the console.
#include <string_view>

#include "platform/dos/dos_services.h"

namespace platform {

void DosServices::direct_console_io(cpu::Regs& regs) {
  if (regs.dl() != 0xFF) {
    const char c = char(regs.dl());
    if (console_output_) console_output_(std::string_view(&c, 1));
    regs.set_al(regs.dl());
    return;
  }
  int key = -1;
  if (pending_scan_code_ != 0) {
    key = pending_scan_code_;
    pending_scan_code_ = 0;
  } else if (console_input_) {
    key = console_input_();
    if (key >= 0) {
      ++console_keys_taken_;
      const uint8_t character = uint8_t(key);
      if (character == 0) pending_scan_code_ = uint8_t(key >> 8);
      key = character;
    }
  }
  if (key < 0) {
    regs.set_al(0);
    regs.flags |= cpu::kZeroFlag;
  } else {
    regs.set_al(uint8_t(key));
    regs.flags &= uint16_t(~cpu::kZeroFlag);
  }
}

}  // namespace platform
