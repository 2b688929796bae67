// The assembly of the PC stand-in: which device sits at which port and on
// which interrupt line, the BIOS vectors, the clock, and the run of the
// program from power-on to exit.
#include "platform/machines/pc_machine.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>

#include "platform/bios/bios_data_area.h"
#include "platform/bios/bios_keyboard.h"
#include "platform/bios/bios_timer.h"
#include "platform/bios/bios_video.h"
#include "platform/cpu/c_runtime.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/cpu_bus.h"
#include "platform/dos/dos_services.h"
#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_clock.h"
#include "platform/cpu/machine_exit.h"
#include "platform/cpu/machine_fault.h"
#include "platform/devices/pic8259.h"
#include "platform/devices/pit8253.h"
#include "platform/cpu/scheduler.h"
#include "platform/consoles/text_screen.h"
#include "platform/devices/uart8250.h"

namespace platform {
namespace {

// Ports.
constexpr uint16_t kPicPort = 0x20, kPicPortCount = 2;
constexpr uint16_t kPitPort = 0x40, kPitPortCount = 4;
constexpr uint16_t kUartPortCount = 8;
constexpr uint16_t kUartPort[2] = {0x3F8, 0x2F8};
constexpr uint8_t kUnmappedPortValue = 0xFF;

// Interrupt lines and vectors.
constexpr int kTimerLine = 0;
constexpr int kUartLine[2] = {4, 3};
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kTimerVector = 0x08, kVideoVector = 0x10, kKeyboardVector = 0x16,
                  kCtrlBreakVector = 0x1B, kUserTickVector = 0x1C, kDosVector = 0x21,
                  kDosCtrlCVector = 0x23;

// BIOS data area contents at power-on.
constexpr uint16_t kEquipment = 0x0421;  // two serial ports, 80x25 colour, one diskette
constexpr uint16_t kMemorySizeKb = 640;
constexpr uint8_t kTextMode80 = 0x03;

// How often the host gets a look in, idle or not: often enough that typing
// and line input feel immediate.
constexpr int64_t kHostService_ns = 10'000'000;
// Longest single sleep when no event is armed at all.
constexpr int64_t kLongestSleep_ns = 1'000'000'000;

bool in_range(uint16_t port, uint16_t base, uint16_t count) {
  return port >= base && port < base + count;
}

// DOS calls that only look (is a key waiting, what time is it): a program
// that polls them is waiting, not working.
bool is_dos_poll(const cpu::Regs& regs) {
  switch (regs.ah()) {
    case 0x06: return regs.dl() == 0xFF;  // direct console input
    case 0x0B: return true;               // console input status
    case 0x2A: case 0x2C: return true;    // get date, get time
    case 0x44: return regs.al() == 0x06 || regs.al() == 0x07;  // device input/output status
    default: return false;
  }
}

}  // namespace

struct PcMachine::Parts final : CpuBus {
  explicit Parts(PcConfig machine_config);

  // CpuBus
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  int acknowledge_interrupt() override { return pic.acknowledge(); }
  bool pass_time() override;
  void idle() override;

  void power_on();
  void install_bios();
  void write_bios_data_area();
  void power_down();
  int report_fault(const MachineFault& fault);

  void service_host();
  void sleep_until_next_event();
  void poll_lines();
  std::vector<int> line_descriptors() const;
  void run_due_actions();
  void arm_actions();

  PcConfig config;
  FarMemory memory;
  Scheduler scheduler;
  MachineClock clock{scheduler};
  Cpu cpu{memory, *this};
  Pic8259 pic;
  Pit8253 pit{scheduler};
  Uart8250 com1{scheduler};
  Uart8250 com2{scheduler};
  Uart8250* uarts[2] = {&com1, &com2};
  TextScreen screen{memory};
  BiosKeyboard keyboard{memory};
  BiosVideo video{screen};
  BiosTimer bios_timer{memory, pic, cpu};
  DosServices dos{memory, config.drives, config.current_drive};
  std::chrono::system_clock::time_point wall_clock_at_power_on{};
  CRuntime runtime;
  Timer host_service_timer{scheduler, [this] { service_host(); }};
  // One-shot actions of at()/after(), in time order (equal times in the
  // order they were scheduled), run by one timer armed at the earliest.
  std::multimap<int64_t, std::function<void()>> actions;
  Timer action_timer{scheduler, [this] { run_due_actions(); }};
  bool power_off_requested = false;
  std::string fault_message;
};

PcMachine::Parts::Parts(PcConfig machine_config) : config(std::move(machine_config)) {
  pit.out0 = [this](bool high) { pic.set_line(kTimerLine, high); };
  for (int i = 0; i < 2; ++i) {
    uarts[i]->irq = [this, i](bool high) { pic.set_line(kUartLine[i], high); };
  }
  keyboard.wait_for_key = [this] { cpu.wait_turn(); };
  // DOS writes to the console through the BIOS, as its CON driver does.
  dos.set_console_output([this](std::string_view text) {
    for (char c : text) {
      cpu::Regs regs;
      regs.set_ah(0x0E);
      regs.set_al(uint8_t(c));
      video.call(regs);
    }
  });
  // DOS's date and time run on the virtual clock from the host's wall
  // clock at power-on, so that the fast clock's jumps show in them too.
  dos.set_clock([this] {
    return wall_clock_at_power_on +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::nanoseconds(scheduler.now_ns()));
  });
}

// --- the port map -------------------------------------------------------------

uint8_t PcMachine::Parts::in(uint16_t port) {
  if (in_range(port, kPicPort, kPicPortCount)) return pic.read(port - kPicPort);
  if (in_range(port, kPitPort, kPitPortCount)) return pit.read(port - kPitPort);
  for (int i = 0; i < 2; ++i) {
    if (in_range(port, kUartPort[i], kUartPortCount)) return uarts[i]->read(port - kUartPort[i]);
  }
  return kUnmappedPortValue;
}

void PcMachine::Parts::out(uint16_t port, uint8_t value) {
  if (in_range(port, kPicPort, kPicPortCount)) return pic.write(port - kPicPort, value);
  if (in_range(port, kPitPort, kPitPortCount)) return pit.write(port - kPitPort, value);
  for (int i = 0; i < 2; ++i) {
    if (in_range(port, kUartPort[i], kUartPortCount)) return uarts[i]->write(port - kUartPort[i], value);
  }
}

// --- time and idling --------------------------------------------------------------

bool PcMachine::Parts::pass_time() {
  if (power_off_requested) throw PowerOff{};
  // With interrupts disabled the program is in an interrupt handler or in a
  // short guarded section; the clock moves between those, as if the CPU ran
  // them in no time (unless the program idles there: see idle()). Otherwise
  // a handler's own port reads would let device events pile up that only
  // the next handler can take (a UART overrun).
  if (!cpu.interrupt_flag()) return false;
  int fired = clock.pass_call([this] { cpu.deliver_interrupts(); });
  if (power_off_requested) throw PowerOff{};
  return fired > 0;
}

void PcMachine::Parts::idle() {
  if (clock.mode() == ClockMode::fast) {
    clock.jump_to_next_event();
  } else {
    sleep_until_next_event();
    // A program that waits with interrupts disabled (polling a device)
    // must still see time pass, though its calls take none.
    clock.pass_call([this] { cpu.deliver_interrupts(); });
  }
}

// The real clock's idle: the process sleeps in poll() on the host's and the
// lines' descriptors until the next event is due or input arrives.
void PcMachine::Parts::sleep_until_next_event() {
  int64_t timeout_ns = std::min(clock.ns_until_next_event(), kLongestSleep_ns);
  std::vector<int> fds = line_descriptors();
  if (config.host) {
    config.host->service(timeout_ns, fds.data(), int(fds.size()));
  } else {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back(pollfd{fd, POLLIN, 0});
    int timeout_ms = int((timeout_ns + 999'999) / 1'000'000);
    ::poll(polled.data(), polled.size(), timeout_ms);
  }
  poll_lines();
}

void PcMachine::Parts::service_host() {
  if (config.host) {
    std::vector<int> fds = line_descriptors();
    config.host->service(0, fds.data(), int(fds.size()));
  }
  poll_lines();
  host_service_timer.arm_after(kHostService_ns);
}

void PcMachine::Parts::poll_lines() {
  for (Uart8250* uart : uarts) uart->poll_line();
}

std::vector<int> PcMachine::Parts::line_descriptors() const {
  std::vector<int> fds;
  for (LineEndpoint* endpoint : config.com) {
    if (endpoint && endpoint->poll_fd() >= 0) fds.push_back(endpoint->poll_fd());
  }
  return fds;
}

// --- scheduled actions -------------------------------------------------------------

void PcMachine::Parts::run_due_actions() {
  while (!actions.empty() && actions.begin()->first <= scheduler.now_ns()) {
    std::function<void()> action = std::move(actions.begin()->second);
    actions.erase(actions.begin());
    action();
  }
  arm_actions();
}

void PcMachine::Parts::arm_actions() {
  if (actions.empty()) {
    action_timer.cancel();
  } else if (!action_timer.armed() || action_timer.deadline_ns() != actions.begin()->first) {
    action_timer.arm(actions.begin()->first);
  }
}

// --- power-on and the BIOS ----------------------------------------------------------

void PcMachine::Parts::power_on() {
  power_off_requested = false;
  fault_message.clear();
  memory.clear();
  scheduler.reset();
  clock.reset(config.clock);
  wall_clock_at_power_on = std::chrono::system_clock::now();
  cpu.reset();
  pic.reset();
  pit.reset();
  for (int i = 0; i < 2; ++i) {
    uarts[i]->reset();
    uarts[i]->connect(config.com[i]);
  }
  screen.clear();
  video.reset();
  keyboard.reset();
  dos.reset();
  write_bios_data_area();
  install_bios();
  runtime.start(memory, config.memory_bytes, config.command_tail);
  host_service_timer.arm_after(kHostService_ns);
  arm_actions();  // those scheduled before the run
  cpu.set_interrupt_flag(true);  // DOS starts a program with interrupts enabled
}

void PcMachine::Parts::write_bios_data_area() {
  memory.write16(bda::kSegment, bda::kSerialPorts, kUartPort[0]);
  memory.write16(bda::kSegment, bda::kSerialPorts + 2, kUartPort[1]);
  memory.write16(bda::kSegment, bda::kEquipment, kEquipment);
  memory.write16(bda::kSegment, bda::kMemorySizeKb, kMemorySizeKb);
  memory.write8(bda::kSegment, bda::kVideoMode, kTextMode80);
  memory.write16(bda::kSegment, bda::kVideoColumns, TextScreen::kColumns);
}

void PcMachine::Parts::install_bios() {
  cpu::FarPtr iret = cpu.add_firmware_routine([](cpu::Regs&) {});
  cpu::FarPtr unexpected_irq =
      cpu.add_firmware_routine([this](cpu::Regs&) { pic.write(0, kNonSpecificEoi); });
  for (int line = 0; line < Pic8259::kLines; ++line) {
    cpu.set_vector(uint8_t(Pic8259::kBiosVectorBase + line), unexpected_irq);
  }
  cpu.set_vector(kTimerVector,
                 cpu.add_firmware_routine([this](cpu::Regs& regs) { bios_timer.tick(regs); }));
  cpu.set_vector(kVideoVector, cpu.add_firmware_routine([this](cpu::Regs& regs) {
    uint64_t before = screen.version();
    video.call(regs);
    if (screen.version() != before) cpu.mark_work();
  }));
  cpu.set_vector(kKeyboardVector, cpu.add_firmware_routine([this](cpu::Regs& regs) {
    uint16_t before = keyboard.head();
    keyboard.call(regs);
    if (keyboard.head() != before) cpu.mark_work();
  }));
  cpu.set_vector(kDosVector, cpu.add_firmware_routine([this](cpu::Regs& regs) {
    if (!is_dos_poll(regs)) cpu.mark_work();
    dos.call(regs);
  }));
  cpu.set_vector(kCtrlBreakVector, iret);
  cpu.set_vector(kUserTickVector, iret);
  cpu.set_vector(kDosCtrlCVector, iret);
}

void PcMachine::Parts::power_down() {
  runtime.finish();
  actions.clear();
  action_timer.cancel();
  host_service_timer.cancel();
}

int PcMachine::Parts::report_fault(const MachineFault& fault) {
  fault_message = fault.what();
  return kMachineFaultExitCode;
}

// --- PcMachine ------------------------------------------------------------------------

PcMachine::PcMachine(PcConfig config) : parts_(std::make_unique<Parts>(std::move(config))) {}
PcMachine::~PcMachine() = default;

int PcMachine::run(ProgramMain program) {
  Parts& parts = *parts_;
  Cpu::MadeCurrent cpu_current(parts.cpu);
  CRuntime::MadeCurrent runtime_current(parts.runtime);
  int code = -1;
  try {
    parts.power_on();
    code = program(parts.runtime.argc(), parts.runtime.argv());
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const PowerOff&) {
    code = -1;
  } catch (const MachineFault& fault) {
    code = parts.report_fault(fault);
  }
  parts.power_down();
  return code;
}

void PcMachine::power_off() { parts_->power_off_requested = true; }

int64_t PcMachine::now_ns() const { return parts_->scheduler.now_ns(); }

void PcMachine::at(int64_t when_ns, std::function<void()> action) {
  parts_->actions.emplace(when_ns, std::move(action));
  parts_->arm_actions();
}

void PcMachine::after(int64_t delay_ns, std::function<void()> action) {
  at(now_ns() + delay_ns, std::move(action));
}

TextScreen& PcMachine::screen() { return parts_->screen; }
BiosKeyboard& PcMachine::keyboard() { return parts_->keyboard; }
Uart8250& PcMachine::uart(int index) { return *parts_->uarts[index]; }
Pic8259& PcMachine::pic() { return parts_->pic; }
Pit8253& PcMachine::pit() { return parts_->pit; }
const PcConfig& PcMachine::config() const { return parts_->config; }
const std::string& PcMachine::fault_message() const { return parts_->fault_message; }

}  // namespace platform
