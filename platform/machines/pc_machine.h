// The IBM PC stand-in: an 8259 PIC at port 0x20, the 8253 timer at 0x40
// ticking IRQ0, two 8250 UARTs (COM1 at 0x3F8 on IRQ4, COM2 at 0x2F8 on
// IRQ3), BIOS video (interrupt 10h) on the 80 x 25 text screen, the BIOS
// keyboard (interrupt 16h) and timer (08h, 1Ch), and what every machine has
// (CPU model, DOS over host directories, the C runtime: machine.h).
#pragma once

#include <memory>

#include "platform/bios/bios_keyboard.h"
#include "platform/consoles/text_screen.h"
#include "platform/machines/machine.h"

namespace platform {

class Uart8250;
class Pic8259;
class Pit8253;

class PcMachine : public Machine {
 public:
  explicit PcMachine(MachineConfig config);
  ~PcMachine() override;

  TextScreen& screen() override;
  BiosKeyboard& keyboard() override;
  Uart8250& uart(int index);  // 0 = COM1, 1 = COM2
  Pic8259& pic();
  Pit8253& pit();

  struct Parts;

 protected:
  int acknowledge_interrupt() override;
  void power_on_devices() override;
  void install_firmware_services() override;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
