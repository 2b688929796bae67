// A machine whose devices sit in one Parts object of its assembly's own,
// defined in the assembly's source alone. The parts are made after Machine,
// so that they can wire themselves to it, from the Machine and whatever the
// assembly passes on; they go before it.
#pragma once

#include <memory>
#include <utility>

#include "platform/boards/machine.h"

namespace platform {

template <typename Parts>
class AssembledMachine : public Machine {
 protected:
  // Both need Parts complete: the assembly's constructor and destructor,
  // defined in its source, are where they are made.
  template <typename... Args>
  explicit AssembledMachine(MachineConfig config, Args&&... args)
      : Machine(std::move(config)),
        parts_(std::make_unique<Parts>(static_cast<Machine&>(*this), std::forward<Args>(args)...)) {}
  ~AssembledMachine() override = default;

  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
