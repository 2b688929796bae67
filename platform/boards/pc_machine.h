// The IBM PC stand-in: the PC board (8259, 8253, two 8250 UARTs, the BIOS
// timer tick: pc_board.h), BIOS video (interrupt 10h) on the 80 x 25 text
// screen, the BIOS keyboard (interrupt 16h), and what every machine has
// (CPU model, DOS over host directories, the C runtime: machine.h).
#pragma once

#include "platform/firmware/bios_keyboard.h"
#include "platform/consoles/text_screen.h"
#include "platform/boards/assembled_machine.h"

namespace platform {

class Uart8250;
class Pic8259;
class Pit8253;
class PcBoard;

struct PcParts;

class PcMachine : public AssembledMachine<PcParts> {
 public:
  explicit PcMachine(MachineConfig config);
  ~PcMachine() override;

  TextScreen& screen() override;
  BiosKeyboard& keyboard() override;
  Uart8250& uart(int index);  // 0 = COM1, 1 = COM2
  Pic8259& pic();
  Pit8253& pit();
  PcBoard& board();

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
  // What serial port i's UART is cabled to: the line itself on the PC.
  virtual LineEndpoint* serial_cable(int port) { return config().com[port]; }
};

}  // namespace platform
