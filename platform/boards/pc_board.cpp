/*
 * Wires the timer, interrupt controller and serial chips to the machine once, at construction;
 * power_on then resets those same devices, and install_firmware fills in low memory and the
 * vectors. The chips' output callbacks hold this board's address, so the board must stay where it
 * was built.
 */
#include "platform/boards/pc_board.h"

#include "platform/firmware/bios_data_area.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/boards/machine.h"

namespace platform {
namespace {

constexpr uint16_t kPicPort = 0x20, kPicPortCount = 2;
constexpr uint16_t kPitPort = 0x40, kPitPortCount = 4;
constexpr uint16_t kUartPortCount = 8;

constexpr int kTimerLine = 0;
constexpr int kUartLine[2] = {4, 3};
constexpr uint8_t kTimerVector = 0x08, kCtrlBreakVector = 0x1B, kUserTickVector = 0x1C;

constexpr uint16_t kMemorySizeKb = 640;

}  // namespace

PcBoard::PcBoard(Machine& machine)
    : pit{machine.scheduler()}, com1{machine.scheduler()}, com2{machine.scheduler()},
      bios_timer{machine.memory(), pic, machine.cpu()}, machine_(machine) {
  machine.map_ports(kPicPort, kPicPortCount, pic);
  machine.connect_interrupt_controller(pic);
  machine.map_ports(kPitPort, kPitPortCount, pit);
  pit.output[0] = [this](bool high) { pic.set_line(kTimerLine, high); };
  for (int i = 0; i < 2; ++i) {
    machine.map_ports(kUartPort[i], kUartPortCount, *uarts[i]);
    uarts[i]->irq = [this, i](bool high) { pic.set_line(kUartLine[i], high); };
    machine.add_serial_line(i, *uarts[i]);
  }
}

void PcBoard::power_on(LineEndpoint* const cable[2]) {
  pic.reset();
  pit.reset();
  for (int i = 0; i < 2; ++i) {
    uarts[i]->reset();
    uarts[i]->connect(cable[i]);
  }
}

void PcBoard::install_firmware() {
  FarMemory& memory = machine_.memory();
  memory.write16(bda::kSegment, bda::kSerialPorts, kUartPort[0]);
  memory.write16(bda::kSegment, bda::kSerialPorts + 2, kUartPort[1]);
  memory.write16(bda::kSegment, bda::kMemorySizeKb, kMemorySizeKb);

  machine_.install_end_of_interrupt_handlers(pic, Pic8259::kBiosVectorBase);
  machine_.install_firmware(kTimerVector, [this](cpu::Regs& regs) { bios_timer.tick(regs); });
  // Empty handlers, so that raising a vector no program has hooked does nothing.
  machine_.install_firmware(kCtrlBreakVector, [](cpu::Regs&) {});
  machine_.install_firmware(kUserTickVector, [](cpu::Regs&) {});
}

}  // namespace platform
