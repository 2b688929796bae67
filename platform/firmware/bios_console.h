// The PC-style console that several machines share: the 80 x 25 text
// screen with the BIOS video services (interrupt 10h) and the BIOS keyboard
// (interrupt 16h). A machine installs video_call and keyboard_call at the
// vectors it has them on; both tell the CPU when they changed what the
// program can see, so that a program polling them idles otherwise.
#pragma once

#include <string_view>

#include "platform/firmware/bios_keyboard.h"
#include "platform/firmware/bios_video.h"
#include "platform/consoles/text_screen.h"
#include "platform/cpu/cpu_api.h"

namespace platform {

class Cpu;
class FarMemory;

class BiosConsole {
 public:
  BiosConsole(FarMemory& memory, Cpu& cpu);

  void power_on();  // screen cleared, video and keyboard as at power-on

  void video_call(cpu::Regs& regs);
  void keyboard_call(cpu::Regs& regs);
  // Text written by DOS's console driver, through the teletype call.
  void write_text(std::string_view text);

  TextScreen& screen() { return screen_; }
  BiosKeyboard& keyboard() { return keyboard_; }

 private:
  Cpu& cpu_;
  TextScreen screen_;
  BiosKeyboard keyboard_;
  BiosVideo video_;
};

}  // namespace platform
