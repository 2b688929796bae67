// The assembly of the Rainbow stand-in: the console and its firmware call,
// the serial controller behind DOS's communications driver, the DTR latch,
// the 60 Hz tick.
#include "platform/boards/rainbow_machine.h"

#include <string>

#include "platform/consoles/vt100_console.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/scheduler.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/sio7201.h"
#include "platform/resident/aux_comm_driver.h"
#include "platform/dos/console_input.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

constexpr uint16_t kDtrLatchPort = 0x02;
constexpr uint8_t kDtrDropped = 0x04;
constexpr int kCommChannel = 0;

// The tick: 60 a second on line 4 of an interrupt controller whose vectors
// start at 60h.
constexpr int kTickLine = 4;
constexpr uint8_t kVectorBase = 0x60;
constexpr uint8_t kPowerOnMask = uint8_t(~(1u << kTickLine));
constexpr int64_t kTicksPerSecond = 60;
constexpr int64_t kNsPerSecond = 1'000'000'000;

constexpr uint8_t kFirmwareVector = 0x18;
constexpr uint16_t kConsoleOutput = 0;

// The cursor keys as the VT100 sends them; the Rainbow's other extended
// keys do not reach a DOS program this way.
std::string extended_key(uint8_t scan_code) {
  switch (scan_code) {
    case 0x48: return "\x1b[A";
    case 0x50: return "\x1b[B";
    case 0x4D: return "\x1b[C";
    case 0x4B: return "\x1b[D";
    default: return {};
  }
}

}  // namespace

struct RainbowParts {
  explicit RainbowParts(Machine& machine)
      : sio{machine.scheduler()}, tick_timer{machine.scheduler(), [this] { tick(); }} {}

  // Tick k falls at exactly k / 60 s, so the tick never drifts.
  void tick() {
    pic.lower(kTickLine);
    pic.raise(kTickLine);
    ++ticks;
    tick_timer.arm(ticks * kNsPerSecond / kTicksPerSecond + kNsPerSecond / kTicksPerSecond);
  }

  Pic8259 pic{kPowerOnMask, kVectorBase};
  Sio7201 sio;
  AuxCommDriver aux{sio, kCommChannel};
  Vt100Console console;
  ConsoleInput keys{extended_key};
  Timer tick_timer;
  int64_t ticks = 0;
};

RainbowMachine::RainbowMachine(MachineConfig config)
    : AssembledMachine(std::move(config)) {
  connect_interrupt_controller(parts_->pic);
  add_port_range(
      kDtrLatchPort, 1, [](uint16_t) { return uint8_t(0xFF); },
      [this](uint16_t, uint8_t value) { parts_->aux.set_dtr(!(value & kDtrDropped)); });
  parts_->sio.irq = [this](bool high) {
    if (high) parts_->aux.service();
  };
  for (int i = 0; i < 2; ++i) add_serial_line(i, parts_->sio.channel(i));
  send_dos_console_output_to(parts_->console);
  dos().set_console_input([this] { return parts_->keys.take(); });
  if (!this->config().dos_without_aux_control) {
    dos().set_aux_control([this](uint8_t* block, uint16_t size) {
      if (parts_->aux.control(block, size)) cpu().mark_work();
    });
  }
}

RainbowMachine::~RainbowMachine() = default;

void RainbowMachine::power_on_devices() {
  RainbowParts& p = *parts_;
  p.pic.reset();
  p.sio.reset();
  for (int i = 0; i < 2; ++i) p.sio.channel(i).connect(config().com[i]);
  p.aux.reset();
  p.console.reset();
  p.keys.reset();
  p.ticks = 0;
  p.tick_timer.arm(kNsPerSecond / kTicksPerSecond);
}

void RainbowMachine::install_firmware_services() {
  install_end_of_interrupt_handlers(parts_->pic, kVectorBase);
  install_firmware(kFirmwareVector, [this](cpu::Regs& regs) {
    if (regs.di != kConsoleOutput) return;
    write_console(parts_->console, regs.al());
  });
}

Console& RainbowMachine::screen() { return parts_->console.grid(); }
Keyboard& RainbowMachine::keyboard() { return parts_->keys; }
Vt100Console& RainbowMachine::console() { return parts_->console; }
Sio7201& RainbowMachine::sio() { return parts_->sio; }

}  // namespace platform
