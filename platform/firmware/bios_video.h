// BIOS video services (interrupt 10h) on the 80 x 25 colour text screen,
// display page 0 only.
#pragma once

#include "platform/cpu/cpu_api.h"

namespace platform {

class TextScreen;

class BiosVideo {
 public:
  explicit BiosVideo(TextScreen& screen) : screen_(screen) {}

  // Interrupt 10h, function in AH.
  void call(cpu::Regs& regs);
  void reset() { cursor_shape_ = kPowerOnCursorShape; }

 private:
  void set_mode(cpu::Regs& regs);
  void set_cursor_shape(cpu::Regs& regs);
  void set_cursor(cpu::Regs& regs);
  void get_cursor(cpu::Regs& regs);
  void scroll_up(cpu::Regs& regs);
  void scroll_down(cpu::Regs& regs);
  void read_cell(cpu::Regs& regs);
  void write_cells(cpu::Regs& regs, bool with_attr);
  void teletype(cpu::Regs& regs);
  void get_mode(cpu::Regs& regs);
  void next_line();

  // Start line 6, end line 7: the colour card's underline cursor.
  static constexpr uint16_t kPowerOnCursorShape = 0x0607;

  TextScreen& screen_;
  uint16_t cursor_shape_ = kPowerOnCursorShape;
};

}  // namespace platform
