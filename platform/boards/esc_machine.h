// The escape-console machine: its 8259, 8253 and 7201 dual serial
// controller memory-mapped in segment E000h (8259 at offsets 00h-01h,
// 8253 at 20h-23h, the 7201's data and control at 40h-43h), the serial
// controller on interrupt line 1 (vector 41h), the 8253's counter 2 as the
// system tick on line 2 (vector 42h) and its counters 0 and 1 as the baud
// clocks of channels A and B; the escape-sequence console behind DOS fast
// console output (interrupt 29h); keys through DOS direct console input,
// the function keys as 0 and 71h..7Ah; and what every machine has
// (machine.h).
#pragma once

#include "platform/boards/assembled_machine.h"

namespace platform {

class EscapeConsole;
class Pic8259;
class Pit8253;
class Sio7201;

struct EscParts;

class EscMachine : public AssembledMachine<EscParts> {
 public:
  explicit EscMachine(MachineConfig config);
  ~EscMachine() override;

  Console& screen() override;
  Keyboard& keyboard() override;
  EscapeConsole& console();
  Pic8259& pic();
  Pit8253& pit();
  Sio7201& sio();

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
};

}  // namespace platform
