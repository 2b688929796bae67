// The ANSI-console machine: the PC board (pc_board.h: 8259, 8253 timer
// tick, two 8250 UARTs) reached through the BIOS serial services
// (interrupt 14h) only, an ANSI console behind DOS (fast console output,
// interrupt 29h, and CON), the keyboard read through DOS direct console
// input, and a peripheral controller at ports 0x100 (data) and 0x104
// (status) holding the serial connectors' DTR and RTS. The console's port
// sequences choose which connector the controller's commands drive.
#pragma once

#include "platform/firmware/bios_keyboard.h"
#include "platform/consoles/ansi_console.h"
#include "platform/boards/assembled_machine.h"

namespace platform {

class PcBoard;
class PeripheralController;
class Uart8250;

struct AnsiParts;

class AnsiMachine final : public AssembledMachine<AnsiParts> {
 public:
  explicit AnsiMachine(MachineConfig config);
  ~AnsiMachine() override;

  AnsiConsole& screen() override;
  BiosKeyboard& keyboard() override;
  PcBoard& board();
  Uart8250& uart(int index);
  PeripheralController& controller();

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
};

}  // namespace platform
