// The assembly of the Sanyo stand-in: its devices on even port addresses,
// their interrupt lines, the baud clock's wire from the 8253 to the 8251,
// the resident system and the BIOS-style vectors.
#include "platform/boards/sanyo_machine.h"

#include <array>

#include "platform/firmware/bios_console.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/pit8253.h"
#include "platform/cables/settled_control_cable.h"
#include "platform/chips/usart8251.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

// Ports: each chip's registers on consecutive even addresses.
constexpr uint16_t kPicPort = 0x00, kPicRegisters = 2;
constexpr uint16_t kPitPort = 0x20, kPitRegisters = 4;
constexpr uint16_t kUsartPort = 0x28, kUsartRegisters = 2;

// Interrupt lines and vectors.
constexpr int kTimerLine = 0;
constexpr int kSerialLine = 2;
// The 8259 as the system leaves it: only the tick unmasked, vectors from
// F8h, automatic end of interrupt (no handler signals it).
constexpr uint8_t kPicMask = 0xFE, kVectorBase = 0xF8;
constexpr uint8_t kTimerVector = 0xF8, kVideoVector = 0x10, kKeyboardVector = 0x16,
                  kCtrlBreakVector = 0x1B;

// The 8253, all three counters on one clock: 100 ticks a second from
// counter 0; counter 2, the 8251's baud clock, left by the system at 9600
// bit/s (divisor 12). The 8251 as the system set it up: asynchronous,
// 16x, 8N1, its own command with the receiver off until it reads.
constexpr uint16_t kTickCount = uint16_t(SanyoMachine::kTimerInputHz / 100);
constexpr uint16_t kSystemDivisor = 12;
constexpr uint8_t kSystemUsartSetUp[] = {0x4E, SanyoSystem::kSystemCommand};
constexpr int kBaudCounter = 2;

std::array<Pit8253::CounterSetup, Pit8253::kCounters> timer_setup() {
  return {Pit8253::CounterSetup{SanyoMachine::kTimerInputHz, true, 3, kTickCount},
          Pit8253::CounterSetup{SanyoMachine::kTimerInputHz, false, 3, 0},
          Pit8253::CounterSetup{SanyoMachine::kTimerInputHz, true, 3, kSystemDivisor}};
}

}  // namespace

struct SanyoParts {
  SanyoParts(Machine& machine, SanyoSystemImage image)
      : pic{kPicMask, kVectorBase, true},
        pit{machine.scheduler(), timer_setup()},
        usart{machine.scheduler()},
        cable{machine.scheduler()},
        system{machine.memory(), usart},
        system_image{image},
        console{machine.memory(), machine.cpu()} {}

  void clock_usart() { usart.set_clock(uint64_t(pit.input_hz(kBaudCounter)), pit.reload(kBaudCounter)); }

  Pic8259 pic;
  Pit8253 pit;
  Usart8251 usart;
  SettledControlCable cable;  // the connector: a modem takes DTR as held, not as glitched
  SanyoSystem system;
  SanyoSystemImage system_image;
  BiosConsole console;
};

SanyoMachine::SanyoMachine(MachineConfig config, SanyoSystemImage system)
    : AssembledMachine(std::move(config), system) {
  SanyoParts& p = *parts_;
  map_even_ports(kPicPort, kPicRegisters, p.pic);
  connect_interrupt_controller(p.pic);
  map_even_ports(kPitPort, kPitRegisters, p.pit);
  map_even_ports(kUsartPort, kUsartRegisters, p.usart);
  p.pit.output[0] = [this](bool high) { parts_->pic.set_line(kTimerLine, high); };
  p.pit.count_loaded = [this](int counter) {
    if (counter == kBaudCounter) parts_->clock_usart();
  };
  p.usart.irq = [this](bool high) { parts_->pic.set_line(kSerialLine, high); };
  add_serial_line(0, p.usart);
  // DOS writes to the console through the BIOS-style video, as its CON
  // driver does.
  dos().set_console_output([this](std::string_view text) { parts_->console.write_text(text); });
}

SanyoMachine::~SanyoMachine() = default;

void SanyoMachine::power_on_devices() {
  SanyoParts& p = *parts_;
  p.pic.reset();
  p.pit.reset();
  p.usart.reset();
  p.cable.attach(config().com[0]);
  p.usart.connect(&p.cable);
  p.clock_usart();
  for (uint8_t value : kSystemUsartSetUp) p.usart.write(1, value);
  p.console.power_on();
}

void SanyoMachine::install_firmware_services() {
  SanyoParts& p = *parts_;
  p.system.load(p.system_image.layout);
  if (p.system_image.patched_by_earlier_run) p.system.patch_as_a_program_did();
  for (int line = 0; line < Pic8259::kLines; ++line) {
    install_firmware(uint8_t(kVectorBase + line), [](cpu::Regs&) {});
  }
  install_firmware(kTimerVector, [this](cpu::Regs& regs) { parts_->system.tick(regs); });
  install_firmware(kVideoVector, [this](cpu::Regs& regs) { parts_->console.video_call(regs); });
  install_firmware(kKeyboardVector,
                   [this](cpu::Regs& regs) { parts_->console.keyboard_call(regs); });
  install_firmware(kCtrlBreakVector, [](cpu::Regs&) {});
}

TextScreen& SanyoMachine::screen() { return parts_->console.screen(); }
BiosKeyboard& SanyoMachine::keyboard() { return parts_->console.keyboard(); }
Usart8251& SanyoMachine::usart() { return parts_->usart; }
Pic8259& SanyoMachine::pic() { return parts_->pic; }
Pit8253& SanyoMachine::pit() { return parts_->pit; }
SanyoSystem& SanyoMachine::system() { return parts_->system; }
uint8_t SanyoMachine::system_byte(uint16_t offset) {
  return memory().read8(SanyoSystem::kSegment, offset);
}

}  // namespace platform
