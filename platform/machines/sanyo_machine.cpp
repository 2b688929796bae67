// The assembly of the Sanyo stand-in: its devices on even port addresses,
// their interrupt lines, the baud clock's wire from the 8253 to the 8251,
// the resident system and the BIOS-style vectors.
#include "platform/machines/sanyo_machine.h"

#include "platform/bios/bios_console.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/devices/pic8259.h"
#include "platform/devices/pit8253.h"
#include "platform/devices/settled_control_cable.h"
#include "platform/devices/usart8251.h"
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
constexpr PicConfig kPicAtPowerOn{0xF8, 0xFE, true};  // only the tick unmasked
constexpr uint8_t kTimerVector = 0xF8, kVideoVector = 0x10, kKeyboardVector = 0x16,
                  kCtrlBreakVector = 0x1B;

// The 8253: 100 ticks a second from counter 0; counter 2 left by the
// system at 9600 bit/s (divisor 12); the 8251 as the system set it up.
constexpr uint16_t kTickCount = uint16_t(SanyoMachine::kTimerInputHz / 100);
constexpr uint8_t kCounter2Mode3 = 0xB6;
constexpr uint16_t kSystemDivisor = 12;
constexpr uint8_t kSystemUsartSetUp[] = {0x4E, 0x37};

}  // namespace

struct SanyoMachine::Parts {
  Parts(FarMemory& memory, Scheduler& scheduler, Cpu& cpu, SanyoSystemImage image)
      : pic{kPicAtPowerOn},
        pit{scheduler, PitConfig{kTimerInputHz, kTickCount}},
        usart{scheduler},
        cable{scheduler},
        system{memory, usart},
        system_image{image},
        console{memory, cpu} {}

  Pic8259 pic;
  Pit8253 pit;
  Usart8251 usart;
  SettledControlCable cable;  // the connector: a modem takes DTR as held, not as glitched
  SanyoSystem system;
  SanyoSystemImage system_image;
  BiosConsole console;
};

SanyoMachine::SanyoMachine(MachineConfig config, SanyoSystemImage system)
    : Machine(std::move(config)), parts_(std::make_unique<Parts>(memory(), scheduler(), cpu(), system)) {
  Parts& p = *parts_;
  map_even_ports(kPicPort, kPicRegisters, p.pic);
  map_even_ports(kPitPort, kPitRegisters, p.pit);
  map_even_ports(kUsartPort, kUsartRegisters, p.usart);
  p.pit.out0 = [this](bool high) { parts_->pic.set_line(kTimerLine, high); };
  p.pit.out2_clock = [this](uint32_t count) {
    parts_->usart.set_clock(uint64_t(kTimerInputHz), count);
  };
  p.usart.irq = [this](bool high) { parts_->pic.set_line(kSerialLine, high); };
  add_line_poll([this] { parts_->usart.poll_line(); });
  // DOS writes to the console through the BIOS-style video, as its CON
  // driver does.
  dos().set_console_output([this](std::string_view text) { parts_->console.write_text(text); });
}

SanyoMachine::~SanyoMachine() = default;

int SanyoMachine::acknowledge_interrupt() { return parts_->pic.acknowledge(); }

void SanyoMachine::power_on_devices() {
  Parts& p = *parts_;
  p.pic.reset();
  p.pit.reset();
  p.usart.reset();
  p.cable.attach(config().com[0]);
  p.usart.connect(&p.cable);
  p.pit.write(3, kCounter2Mode3);
  p.pit.write(2, uint8_t(kSystemDivisor));
  p.pit.write(2, uint8_t(kSystemDivisor >> 8));
  for (uint8_t value : kSystemUsartSetUp) p.usart.write(1, value);
  p.console.power_on();
}

void SanyoMachine::install_firmware_services() {
  Parts& p = *parts_;
  p.system.load(p.system_image.layout);
  if (p.system_image.patched_by_earlier_run) p.system.patch_as_a_program_did();
  for (int line = 0; line < Pic8259::kLines; ++line) {
    install_firmware(uint8_t(kPicAtPowerOn.vector_base + line), [](cpu::Regs&) {});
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
