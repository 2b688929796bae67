// The rig's machine in the tests of corvane_sanyo: the resident system the
// test asks for; its one serial port (an 8251) has the first peer.
#include <memory>

#include "platform/chips/usart8251.h"
#include "platform/boards/sanyo_machine.h"
#include "rig/rig.h"

namespace rig {

RigMachine make_rig_machine(platform::MachineConfig config, const RigOptions& options) {
  auto machine = std::make_unique<platform::SanyoMachine>(std::move(config), options.sanyo_system);
  RigMachine made;
  made.poll_line[0] = [sanyo = machine.get()] { sanyo->usart().poll_line(); };
  made.machine = std::move(machine);
  return made;
}

}  // namespace rig
