// The rig's machine in the tests of corvane_pc.
#include "platform/boards/pc_machine.h"
#include "rig/rig.h"

namespace rig {

RigMachine make_rig_machine(platform::MachineConfig config, const RigOptions&) {
  return rig_machine_on_pc_board<platform::PcMachine>(std::move(config));
}

}  // namespace rig
