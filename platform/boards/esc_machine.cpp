// The assembly of the escape-console machine: which device answers which
// address of segment E000h, the interrupt lines, the clocks of the 8253's
// counters, the console and the firmware's vectors.
#include "platform/boards/esc_machine.h"

#include <string>

#include "platform/consoles/escape_console.h"
#include "platform/cpu/cpu.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/pit8253.h"
#include "platform/chips/sio7201.h"
#include "platform/dos/console_input.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

// Segment E000h: each device's first address and how many it answers.
constexpr uint32_t kPicAddress = 0xE0000, kPicCount = 2;
constexpr uint32_t kPitAddress = 0xE0020, kPitCount = 4;
constexpr uint32_t kSioAddress = 0xE0040, kSioCount = 4;

// Interrupt lines, vectors, and the firmware's tick.
constexpr int kSerialLine = 1, kTimerLine = 2;
constexpr uint8_t kVectorBase = 0x40;
constexpr uint8_t kPowerOnMask = 0xFB;  // the tick only
constexpr uint8_t kFastConsoleOutputVector = 0x29;

// The 8253's clocks: counters 0 and 1 divide 1.2288 MHz into ×16 baud
// clocks (count 8: 9600 bit/s); counter 2 divides 100 kHz into the
// system's tick (count 50000: 2 Hz).
constexpr int64_t kBaudInputHz = 1'228'800;
constexpr int64_t kTickInputHz = 100'000;
std::array<Pit8253::CounterSetup, 3> timer_setup() {
  return {Pit8253::CounterSetup{kBaudInputHz, true, 3, 8}, Pit8253::CounterSetup{kBaudInputHz, true, 3, 8},
          Pit8253::CounterSetup{kTickInputHz, true, 2, 50000}};
}

// The keys of this machine's keyboard that are not characters: the ten
// function keys as 0 and 71h..7Ah, the arrows as the console's own cursor
// sequences.
std::string extended_key(uint8_t scan_code) {
  constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50;
  constexpr uint8_t kFirstFunctionKey = 0x71;
  if (scan_code >= kF1 && scan_code <= kF10) return {'\0', char(kFirstFunctionKey + scan_code - kF1)};
  switch (scan_code) {
    case kUp: return "\x1b" "A";
    case kDown: return "\x1b" "B";
    case kRight: return "\x1b" "C";
    case kLeft: return "\x1b" "D";
    default: return {};
  }
}

}  // namespace

struct EscParts {
  explicit EscParts(Machine& machine) : pit{machine.scheduler(), timer_setup()}, sio{machine.scheduler()} {}

  // Counters 0 and 1 clock channels A and B.
  void clock_channel(int counter) {
    if (counter < 2) sio.channel(counter).set_clock(uint64_t(pit.input_hz(counter)), pit.reload(counter));
  }

  Pic8259 pic{kPowerOnMask, kVectorBase};
  Pit8253 pit;
  Sio7201 sio;
  EscapeConsole console;
  ConsoleInput keys{extended_key};
};

EscMachine::EscMachine(MachineConfig config)
    : AssembledMachine(std::move(config)) {
  EscParts& p = *parts_;
  map_memory(kPicAddress, kPicCount, p.pic);
  connect_interrupt_controller(p.pic);
  map_memory(kPitAddress, kPitCount, p.pit);
  map_memory(kSioAddress, kSioCount, p.sio);
  p.pit.output[2] = [this](bool high) { parts_->pic.set_line(kTimerLine, high); };
  p.pit.count_loaded = [this](int counter) { parts_->clock_channel(counter); };
  p.sio.irq = [this](bool high) { parts_->pic.set_line(kSerialLine, high); };
  for (int i = 0; i < 2; ++i) add_serial_line(i, parts_->sio.channel(i));
  send_dos_console_output_to(parts_->console);
  dos().set_console_input([this] { return parts_->keys.take(); });
}

EscMachine::~EscMachine() = default;

void EscMachine::power_on_devices() {
  EscParts& p = *parts_;
  p.pic.reset();
  p.pit.reset();
  p.sio.reset();
  for (int i = 0; i < 2; ++i) {
    p.sio.channel(i).connect(config().com[i]);
    p.clock_channel(i);
  }
  p.console.reset();
  p.keys.reset();
}

void EscMachine::install_firmware_services() {
  // The system's handlers acknowledge their line; its tick handler is the
  // one the program passes every 50th tick on to.
  install_end_of_interrupt_handlers(parts_->pic, kVectorBase);
  install_firmware(kFastConsoleOutputVector,
                   [this](cpu::Regs& regs) { write_console(parts_->console, regs.al()); });
}

Console& EscMachine::screen() { return parts_->console.grid(); }
Keyboard& EscMachine::keyboard() { return parts_->keys; }
EscapeConsole& EscMachine::console() { return parts_->console; }
Pic8259& EscMachine::pic() { return parts_->pic; }
Pit8253& EscMachine::pit() { return parts_->pit; }
Sio7201& EscMachine::sio() { return parts_->sio; }

}  // namespace platform
