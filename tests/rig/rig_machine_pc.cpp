// The rig's machine in the tests of corvane_pc.
#include <memory>

#include "platform/machines/pc_machine.h"
#include "platform/machines/pc_board.h"
#include "rig/rig.h"

namespace rig {

RigMachine make_rig_machine(platform::MachineConfig config) {
  auto machine = std::make_unique<platform::PcMachine>(std::move(config));
  RigMachine made;
  made.uarts[0] = machine->board().uarts[0];
  made.uarts[1] = machine->board().uarts[1];
  made.machine = std::move(machine);
  return made;
}

}  // namespace rig
