// The assembly of the PC stand-in: the PC board, the text screen with BIOS
// video, the BIOS keyboard, and DOS's console through the BIOS.
#include "platform/boards/pc_machine.h"

#include <string_view>

#include "platform/firmware/bios_data_area.h"
#include "platform/firmware/bios_console.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/dos/dos_services.h"
#include "platform/boards/pc_board.h"

namespace platform {
namespace {

constexpr uint8_t kVideoVector = 0x10, kKeyboardVector = 0x16;

// BIOS data area contents at power-on.
constexpr uint16_t kEquipment = 0x0421;  // two serial ports, 80x25 colour, one diskette
constexpr uint8_t kTextMode80 = 0x03;

}  // namespace

struct PcParts {
  explicit PcParts(Machine& machine) : board{machine}, console{machine.memory(), machine.cpu()} {}

  PcBoard board;
  BiosConsole console;
};

PcMachine::PcMachine(MachineConfig config)
    : AssembledMachine(std::move(config)) {
  // DOS writes to the console through the BIOS, as its CON driver does.
  dos().set_console_output([this](std::string_view text) { parts_->console.write_text(text); });
}

PcMachine::~PcMachine() = default;

void PcMachine::power_on_devices() {
  LineEndpoint* const cables[2] = {serial_cable(0), serial_cable(1)};
  parts_->board.power_on(cables);
  parts_->console.power_on();
}

void PcMachine::install_firmware_services() {
  parts_->board.install_firmware();
  memory().write16(bda::kSegment, bda::kEquipment, kEquipment);
  memory().write8(bda::kSegment, bda::kVideoMode, kTextMode80);
  memory().write16(bda::kSegment, bda::kVideoColumns, TextScreen::kColumns);
  install_firmware(kVideoVector, [this](cpu::Regs& regs) { parts_->console.video_call(regs); });
  install_firmware(kKeyboardVector,
                   [this](cpu::Regs& regs) { parts_->console.keyboard_call(regs); });
}

TextScreen& PcMachine::screen() { return parts_->console.screen(); }
BiosKeyboard& PcMachine::keyboard() { return parts_->console.keyboard(); }
Uart8250& PcMachine::uart(int index) { return *parts_->board.uarts[index]; }
PcBoard& PcMachine::board() { return parts_->board; }
Pic8259& PcMachine::pic() { return parts_->board.pic; }
Pit8253& PcMachine::pit() { return parts_->board.pit; }

}  // namespace platform
