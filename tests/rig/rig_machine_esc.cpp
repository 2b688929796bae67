// The rig's machine in the tests of corvane_esc.
#include <memory>

#include "platform/chips/sio7201.h"
#include "platform/boards/esc_machine.h"
#include "rig/rig.h"

namespace rig {

// Both channels are driven through poll_line and uarts stays null; the lambdas hold a reference
// into the machine, so they are valid only while it lives.
RigMachine make_rig_machine(platform::MachineConfig config, const RigOptions&) {
  auto machine = std::make_unique<platform::EscMachine>(std::move(config));
  RigMachine made;
  platform::Sio7201& sio = machine->sio();
  for (int i = 0; i < 2; ++i) made.poll_line[i] = [&sio, i] { sio.channel(i).poll_line(); };
  made.machine = std::move(machine);
  return made;
}

}  // namespace rig
