// The DEC Rainbow under its MS-DOS: the VT100-style console behind the
// firmware console call (interrupt 18h, function 0 in DI, the character in
// AL); the 7201's channel A as the communications port, reached only
// through DOS's control calls on AUX (function 44h), channel B the
// printer port; DTR on the latch at I/O port 02h (00h raises it, 04h drops
// it); the 60 Hz tick on vector 64h; keys through DOS direct console input;
// and what every machine has (machine.h). With `dos_without_aux_control`
// DOS lacks the control call, as before version 2.05.
#pragma once

#include "platform/boards/assembled_machine.h"

namespace platform {

class Sio7201;
class Vt100Console;

struct RainbowParts;

class RainbowMachine : public AssembledMachine<RainbowParts> {
 public:
  explicit RainbowMachine(MachineConfig config);
  ~RainbowMachine() override;

  Console& screen() override;
  Keyboard& keyboard() override;
  Vt100Console& console();
  Sio7201& sio();

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
};

}  // namespace platform
