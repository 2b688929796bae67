// The Sanyo MBC-555 stand-in: the 8259 at ports 0x00 and 0x02 with its
// vectors from F8h, the 8253 at 0x20 to 0x26 on a 1.7904 MHz clock
// (counter 0 ticks IRQ0 100 times a second, counter 2 is the baud clock of
// the serial port), the 8251 USART at 0x28 and 0x2A on IRQ2, the resident
// system at 0040h with its tick on vector F8h, BIOS-style video (interrupt
// 10h) on the 80 x 25 text screen and keyboard (16h), and what every
// machine has (machine.h). One serial port: `com[0]` of the config.
#pragma once

#include "platform/firmware/bios_keyboard.h"
#include "platform/resident/sanyo_system.h"
#include "platform/consoles/text_screen.h"
#include "platform/boards/assembled_machine.h"

namespace platform {

class Usart8251;
class Pic8259;
class Pit8253;

// The resident system as the machine boots it: where its serial code
// sits, and whether an earlier run of a program left it patched.
struct SanyoSystemImage {
  SanyoSystemLayout layout;
  bool patched_by_earlier_run = false;
};

struct SanyoParts;

class SanyoMachine : public AssembledMachine<SanyoParts> {
 public:
  static constexpr int64_t kTimerInputHz = 1'790'400;

  explicit SanyoMachine(MachineConfig config, SanyoSystemImage system = {});
  ~SanyoMachine() override;

  TextScreen& screen() override;
  BiosKeyboard& keyboard() override;
  Usart8251& usart();
  Pic8259& pic();
  Pit8253& pit();
  SanyoSystem& system();
  // A byte of the resident system's segment, as the program would peek it.
  uint8_t system_byte(uint16_t offset);

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
};

}  // namespace platform
