// The BIOS serial machine: a PC (pc_machine.h) whose BIOS has the serial
// services (interrupt 14h) and whose serial connectors take DTR, RTS and
// break from a line-control latch at port 0x12 rather than from the UARTs.
#pragma once

#include <memory>

#include "platform/boards/pc_machine.h"

namespace platform {

class LineControlLatch;

class BiosMachine final : public PcMachine {
 public:
  explicit BiosMachine(MachineConfig config);
  ~BiosMachine() override;

  LineControlLatch& line_control();

  struct Parts;

 protected:
  void power_on_devices() override;
  void install_firmware_services() override;
  LineEndpoint* serial_cable(int port) override;

 private:
  std::unique_ptr<Parts> bios_parts_;
};

}  // namespace platform
