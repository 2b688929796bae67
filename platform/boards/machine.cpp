// The parts every machine shares and the run of the program: power-on,
// the port map, time and idling, the host's turns, scheduled actions, and
// how a run ends.
#include "platform/boards/machine.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/chips/pic8259.h"
#include "platform/cpu/c_runtime.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/cpu_bus.h"
#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_clock.h"
#include "platform/cpu/machine_exit.h"
#include "platform/cpu/machine_fault.h"
#include "platform/cpu/scheduler.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

constexpr uint8_t kUnmappedPortValue = 0xFF;
constexpr uint8_t kDosVector = 0x21, kDosCtrlCVector = 0x23;

// How often the host gets a look in, idle or not: often enough that typing
// and line input feel immediate.
constexpr int64_t kHostService_ns = 10'000'000;
// Longest single sleep when no event is armed at all.
constexpr int64_t kLongestSleep_ns = 1'000'000'000;

// DOS calls that only look (is a key waiting, what time is it): a program
// that polls them is waiting, not working. The control data of a device
// (44h, 02h) is either: its driver marks the work when a call carried
// something out (a character taken or sent, the line set), so that a
// program polling the communications driver for a character idles.
bool is_dos_poll(const cpu::Regs& regs) {
  switch (regs.ah()) {
    case 0x06: return regs.dl() == 0xFF;  // direct console input
    case 0x0B: return true;               // console input status
    case 0x2A: case 0x2C: return true;    // get date, get time
    case 0x44:  // control data; device input/output status
      return regs.al() == 0x02 || regs.al() == 0x06 || regs.al() == 0x07;
    default: return false;
  }
}

struct PortRange {
  uint16_t base;
  uint16_t count;
  std::function<uint8_t(uint16_t)> read;
  std::function<void(uint16_t, uint8_t)> write;
};

}  // namespace

struct Machine::Core final : CpuBus {
  Core(Machine& machine, MachineConfig machine_config);

  // CpuBus
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  int acknowledge_interrupt() override { return interrupt_controller ? interrupt_controller->acknowledge() : -1; }
  bool pass_time() override;
  void idle() override;

  const PortRange* port_range(uint16_t port) const;
  void power_on();
  void install_dos();
  void power_down();
  int report_fault(const MachineFault& fault);

  void service_host();
  void sleep_until_next_event();
  void poll_lines();
  bool offer_line_descriptors();
  void run_due_actions();
  void arm_actions();

  Machine& machine;
  MachineConfig config;
  FarMemory memory;
  Scheduler scheduler;
  MachineClock clock{scheduler};
  Cpu cpu{memory, *this};
  DosServices dos{memory, config.drives, config.current_drive};
  std::chrono::system_clock::time_point wall_clock_at_power_on{};
  CRuntime runtime;
  std::vector<PortRange> ports;
  Pic8259* interrupt_controller = nullptr;
  struct SerialLine {
    int port;
    std::function<void()> poll;
    std::function<bool()> takes_input;
  };
  std::vector<SerialLine> lines;
  // What the host waits on for each of `lines`, by the same index; kept
  // from sleep to sleep.
  std::vector<LineWait> line_waits;
  // What runs after each event as the clock moves: made once, not per call.
  const std::function<void()> deliver_interrupts{[this] { cpu.deliver_interrupts(); }};
  Timer host_service_timer{scheduler, [this] { service_host(); }};
  // One-shot actions of at()/after(), in time order (equal times in the
  // order they were scheduled), run by one timer armed at the earliest.
  std::multimap<int64_t, std::function<void()>> actions;
  Timer action_timer{scheduler, [this] { run_due_actions(); }};
  bool power_off_requested = false;
  std::string fault_message;
};

Machine::Core::Core(Machine& owner, MachineConfig machine_config)
    : machine(owner), config(std::move(machine_config)) {
  // DOS's date and time run on the virtual clock from the host's wall
  // clock at power-on, so that the fast clock's jumps show in them too.
  dos.set_clock([this] {
    return wall_clock_at_power_on +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::nanoseconds(scheduler.now_ns()));
  });
}

// --- the port map -------------------------------------------------------------

const PortRange* Machine::Core::port_range(uint16_t port) const {
  for (const PortRange& range : ports) {
    if (port >= range.base && port < range.base + range.count) return &range;
  }
  return nullptr;
}

uint8_t Machine::Core::in(uint16_t port) {
  const PortRange* range = port_range(port);
  return range ? range->read(uint16_t(port - range->base)) : kUnmappedPortValue;
}

void Machine::Core::out(uint16_t port, uint8_t value) {
  if (const PortRange* range = port_range(port)) range->write(uint16_t(port - range->base), value);
}

// --- time and idling --------------------------------------------------------------

bool Machine::Core::pass_time() {
  if (power_off_requested) throw PowerOff{};
  // With interrupts disabled the program is in an interrupt handler or in a
  // short guarded section; the clock moves between those, as if the CPU ran
  // them in no time (unless the program idles there: see idle()). Otherwise
  // a handler's own port reads would let device events pile up that only
  // the next handler can take (a UART overrun).
  if (!cpu.interrupt_flag()) return false;
  int fired = clock.pass_call(deliver_interrupts);
  if (power_off_requested) throw PowerOff{};
  return fired > 0;
}

void Machine::Core::idle() {
  if (clock.mode() == ClockMode::fast) {
    clock.jump_to_next_event();
    return;
  }
  const bool awaiting_input = offer_line_descriptors();
  if (clock.next_event_within_reach(awaiting_input)) {
    clock.jump_to_next_event();
    return;
  }
  sleep_until_next_event();
  // The clock comes up to the host's time before the lines are asked for
  // input, so that a byte that came during the sleep lands now and not at
  // the time the sleep began (its character time would then be over within
  // a call or two). A program that waits with interrupts disabled (polling
  // a device) sees time pass this way too, though its calls take none.
  clock.catch_up_after_sleep(deliver_interrupts);
  poll_lines();
}

// The real clock's idle: the process sleeps in poll() on the host's and the
// lines' descriptors until the next event is due (a UART's next character
// time among them) or input arrives.
void Machine::Core::sleep_until_next_event() {
  int64_t timeout_ns = std::min(clock.ns_until_next_event(), kLongestSleep_ns);
  if (config.host) {
    config.host->service(timeout_ns, line_waits.data(), int(line_waits.size()));
  } else {
    // Without a host (tests) every line is asked after the sleep.
    std::vector<pollfd> polled;
    for (const LineWait& wait : line_waits) {
      if (wait.fd >= 0) polled.push_back(pollfd{wait.fd, POLLIN, 0});
    }
    timespec timeout{time_t(timeout_ns / 1'000'000'000), long(timeout_ns % 1'000'000'000)};
    ::ppoll(polled.data(), polled.size(), &timeout, nullptr);
  }
}

void Machine::Core::service_host() {
  offer_line_descriptors();
  if (config.host) config.host->service(0, line_waits.data(), int(line_waits.size()));
  poll_lines();
  host_service_timer.arm_after(kHostService_ns);
}

// Every line is asked for input but those whose descriptor the host's wait
// just saw had nothing: their read would only say so again.
void Machine::Core::poll_lines() {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (line_waits[i].ready) lines[i].poll();
  }
}

// The descriptors worth waking for: those of cables whose device would take
// a byte now. Each line starts out ready (to be asked) until a wait finds
// its descriptor had nothing. True when there is any descriptor to wait on.
bool Machine::Core::offer_line_descriptors() {
  line_waits.resize(lines.size());
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    LineEndpoint* endpoint = config.com[lines[i].port];
    const int fd = endpoint && lines[i].takes_input() ? endpoint->poll_fd() : -1;
    line_waits[i] = LineWait{fd, true};
    any = any || fd >= 0;
  }
  return any;
}

// --- scheduled actions -------------------------------------------------------------

void Machine::Core::run_due_actions() {
  while (!actions.empty() && actions.begin()->first <= scheduler.now_ns()) {
    std::function<void()> action = std::move(actions.begin()->second);
    actions.erase(actions.begin());
    action();
  }
  arm_actions();
}

void Machine::Core::arm_actions() {
  if (actions.empty()) {
    action_timer.cancel();
  } else if (!action_timer.armed() || action_timer.deadline_ns() != actions.begin()->first) {
    action_timer.arm(actions.begin()->first);
  }
}

// --- power-on -----------------------------------------------------------------------

void Machine::Core::power_on() {
  power_off_requested = false;
  fault_message.clear();
  memory.clear();
  scheduler.reset();
  clock.reset(config.clock);
  wall_clock_at_power_on = std::chrono::system_clock::now();
  cpu.reset();
  machine.power_on_devices();
  dos.reset();
  install_dos();
  machine.install_firmware_services();
  runtime.start(memory, config.memory_bytes, config.command_tail);
  host_service_timer.arm_after(kHostService_ns);
  arm_actions();  // those scheduled before the run
  cpu.set_interrupt_flag(true);  // DOS starts a program with interrupts enabled
}

void Machine::Core::install_dos() {
  cpu.set_vector(kDosVector, cpu.add_firmware_routine([this](cpu::Regs& regs) {
    if (!is_dos_poll(regs)) cpu.mark_work();
    const uint64_t keys_before = dos.console_keys_taken();
    dos.call(regs);
    if (dos.console_keys_taken() != keys_before) cpu.mark_work();
  }));
  cpu.set_vector(kDosCtrlCVector, cpu.add_firmware_routine([](cpu::Regs&) {}));
}

void Machine::Core::power_down() {
  runtime.finish();
  actions.clear();
  action_timer.cancel();
  host_service_timer.cancel();
}

int Machine::Core::report_fault(const MachineFault& fault) {
  fault_message = fault.what();
  return kMachineFaultExitCode;
}

// --- Machine ------------------------------------------------------------------------

Machine::Machine(MachineConfig config) : core_(std::make_unique<Core>(*this, std::move(config))) {}
Machine::~Machine() = default;

int Machine::run(ProgramMain program) {
  Core& core = *core_;
  Cpu::MadeCurrent cpu_current(core.cpu);
  CRuntime::MadeCurrent runtime_current(core.runtime);
  int code = -1;
  try {
    core.power_on();
    code = program(core.runtime.argc(), core.runtime.argv());
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const PowerOff&) {
    code = -1;
  } catch (const MachineFault& fault) {
    code = core.report_fault(fault);
  }
  core.power_down();
  return code;
}

void Machine::power_off() { core_->power_off_requested = true; }

int64_t Machine::now_ns() const { return core_->scheduler.now_ns(); }
int64_t Machine::host_ns_since_power_on() const { return core_->clock.host_ns_since_power_on(); }

void Machine::at(int64_t when_ns, std::function<void()> action) {
  core_->actions.emplace(when_ns, std::move(action));
  core_->arm_actions();
}

void Machine::after(int64_t delay_ns, std::function<void()> action) {
  at(now_ns() + delay_ns, std::move(action));
}

void Machine::on_each_platform_call(std::function<void()> hook) {
  core_->cpu.set_call_hook(std::move(hook));
}

const MachineConfig& Machine::config() const { return core_->config; }
const std::string& Machine::fault_message() const { return core_->fault_message; }

FarMemory& Machine::memory() { return core_->memory; }
Scheduler& Machine::scheduler() { return core_->scheduler; }
Cpu& Machine::cpu() { return core_->cpu; }
void Machine::mark_work() { core_->cpu.mark_work(); }
DosServices& Machine::dos() { return core_->dos; }

void Machine::add_memory_range(uint32_t base, uint32_t count, std::function<uint8_t(uint32_t)> read,
                               std::function<void(uint32_t, uint8_t)> write) {
  cpu().map_device({base, count, std::move(read), std::move(write)});
}

void Machine::add_port_range(uint16_t base, uint16_t count, std::function<uint8_t(uint16_t)> read,
                             std::function<void(uint16_t, uint8_t)> write) {
  core_->ports.push_back(PortRange{base, count, std::move(read), std::move(write)});
}

void Machine::add_serial_line(int port, std::function<void()> poll, std::function<bool()> takes_input) {
  core_->lines.push_back({port, std::move(poll), std::move(takes_input)});
}

void Machine::set_dos_console_output(std::function<void(std::string_view)> output) {
  core_->dos.set_console_output(std::move(output));
}

void Machine::connect_interrupt_controller(Pic8259& pic) {
  core_->interrupt_controller = &pic;
  core_->cpu.connect_request_line(&pic.request_output());
}

void Machine::install_end_of_interrupt_handlers(Pic8259& pic, uint8_t vector_base) {
  constexpr uint8_t kNonSpecificEoi = 0x20;
  for (int line = 0; line < Pic8259::kLines; ++line) {
    install_firmware(uint8_t(vector_base + line), [&pic](cpu::Regs&) { pic.write(0, kNonSpecificEoi); });
  }
}

void Machine::install_firmware(uint8_t vector, std::function<void(cpu::Regs&)> routine) {
  core_->cpu.set_vector(vector, core_->cpu.add_firmware_routine(std::move(routine)));
}

}  // namespace platform
