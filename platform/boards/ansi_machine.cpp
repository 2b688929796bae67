// The assembly of the ANSI-console machine.
#include "platform/boards/ansi_machine.h"

#include "platform/firmware/bios_serial.h"
#include "platform/cpu/cpu.h"
#include "platform/cables/data_lines_cable.h"
#include "platform/chips/peripheral_controller.h"
#include "platform/dos/dos_services.h"
#include "platform/boards/pc_board.h"

namespace platform {
namespace {

// Builds a machine in which serial data and control lines travel apart. The board's UARTs are
// given the cables in data_lines, while DTR and RTS go from the controller's callbacks straight to
// the configured endpoints. Console output can switch the controller to another port, and a port
// initialised through the BIOS gets both lines raised by way of the same controller. The
// constructor connects the callbacks once; each power-on attaches the cables and resets the
// devices.
constexpr uint16_t kControllerPort = 0x100, kControllerPortCount = 5;
constexpr uint8_t kFastConsoleOutputVector = 0x29;
// What the BIOS sets on a port it initialises: DTR and RTS raised.
constexpr uint8_t kLinesRaised = PeripheralController::kDtr | PeripheralController::kRts;

}  // namespace

// Members are built in declaration order, so board must stay above serial, whose constructor takes
// board.uarts.
struct AnsiParts {
  explicit AnsiParts(Machine& machine)
      : board{machine}, keyboard{machine.memory()}, controller{machine.scheduler()},
        serial{board.uarts, machine.cpu(), machine.scheduler()} {}

  PcBoard board;
  AnsiConsole console;
  BiosKeyboard keyboard;
  PeripheralController controller;
  BiosSerial serial;
  DataLinesCable data_lines[2];
};

AnsiMachine::AnsiMachine(MachineConfig config)
    : AssembledMachine(std::move(config)) {
  AnsiParts& p = *parts_;
  map_ports(kControllerPort, kControllerPortCount, p.controller);
  p.controller.dtr = [this](int port, bool raised) {
    // A port without a cable has a null endpoint and is skipped. A bare config here would name the
    // constructor's parameter, already moved from, hence this->.
    if (LineEndpoint* line = this->config().com[port]) line->set_dtr(raised);
  };
  p.controller.rts = [this](int port, bool raised) {
    if (LineEndpoint* line = this->config().com[port]) line->set_rts(raised);
  };
  p.console.port_selected = [this](int port) { parts_->controller.select_port(port); };
  p.serial.initialised = [this](int port) { parts_->controller.set_modem_control(port, kLinesRaised); };
  send_dos_console_output_to(parts_->console);
  dos().set_console_input([this] { return parts_->keyboard.take_key(); });
}

AnsiMachine::~AnsiMachine() = default;

void AnsiMachine::power_on_devices() {
  AnsiParts& p = *parts_;
  for (int i = 0; i < 2; ++i) p.data_lines[i].attach(config().com[i]);
  LineEndpoint* const cables[2] = {&p.data_lines[0], &p.data_lines[1]};
  p.board.power_on(cables);
  p.console.reset();
  p.keyboard.reset();
  p.controller.reset();
}

void AnsiMachine::install_firmware_services() {
  parts_->board.install_firmware();
  install_firmware(BiosSerial::kVector, [this](cpu::Regs& regs) { parts_->serial.call(regs); });
  install_firmware(kFastConsoleOutputVector, [this](cpu::Regs& regs) {
    parts_->console.write(regs.al());
    // Every byte counts as work, even one that leaves the screen unchanged, so sending through
    // this vector never looks like idling.
    cpu().mark_work();
  });
}

AnsiConsole& AnsiMachine::screen() { return parts_->console; }
BiosKeyboard& AnsiMachine::keyboard() { return parts_->keyboard; }
PcBoard& AnsiMachine::board() { return parts_->board; }
Uart8250& AnsiMachine::uart(int index) { return *parts_->board.uarts[index]; }
PeripheralController& AnsiMachine::controller() { return parts_->controller; }

}  // namespace platform
