// The assembly of the BIOS serial machine: the PC, the latch at port 0x12
// wired to both connectors' control lines, and interrupt 14h over the UARTs.
#include "platform/boards/bios_machine.h"

#include "platform/firmware/bios_serial.h"
#include "platform/cpu/cpu.h"
#include "platform/cables/data_lines_cable.h"
#include "platform/chips/line_control_latch.h"
#include "platform/boards/pc_board.h"

namespace platform {
namespace {

// Extends the PC with a single latch that drives the control lines of both serial connectors
// together, while data reaches the UARTs through the cables handed out by serial_cable. Power-on
// and firmware installation each run the PC's own step first and then add this machine's part.
constexpr uint16_t kLineControlPort = 0x12;

}  // namespace

struct BiosMachine::Parts {
  explicit Parts(PcMachine& machine)
      : serial{machine.board().uarts, machine.cpu(), machine.scheduler()} {}

  LineControlLatch latch;
  DataLinesCable data_lines[2];
  BiosSerial serial;
};

BiosMachine::BiosMachine(MachineConfig config)
    : PcMachine(std::move(config)), bios_parts_(std::make_unique<Parts>(*this)) {
  LineControlLatch& latch = bios_parts_->latch;
  map_ports(kLineControlPort, 1, latch);
  latch.dtr = [this](bool raised) {
    // One latch change reaches both connectors, so neither can be raised or dropped alone; a
    // connector without a cable is null and skipped.
    for (LineEndpoint* line : this->config().com) if (line) line->set_dtr(raised);
  };
  latch.rts = [this](bool raised) {
    for (LineEndpoint* line : this->config().com) if (line) line->set_rts(raised);
  };
  latch.line_break = [this](bool on) {
    for (LineEndpoint* line : this->config().com) if (line) line->set_break(on);
  };
}

BiosMachine::~BiosMachine() = default;

LineEndpoint* BiosMachine::serial_cable(int port) {
  // Attaches afresh on every call, even when com[port] is null; the returned cable stays owned by
  // bios_parts_.
  bios_parts_->data_lines[port].attach(config().com[port]);
  return &bios_parts_->data_lines[port];
}

void BiosMachine::power_on_devices() {
  PcMachine::power_on_devices();
  bios_parts_->latch.reset();
}

void BiosMachine::install_firmware_services() {
  PcMachine::install_firmware_services();
  // Installed after the PC's services, so this routine is the one the vector ends up pointing to.
  install_firmware(BiosSerial::kVector, [this](cpu::Regs& regs) { bios_parts_->serial.call(regs); });
}

LineControlLatch& BiosMachine::line_control() { return bios_parts_->latch; }

}  // namespace platform
