// What every stand-in machine shares, whatever its devices: the CPU model,
// memory, virtual clock and scheduler, DOS over host directories, the C
// runtime, the host's turns, and the run of the program from power-on to
// exit. A machine's own assembly (pc_machine, ...) derives from Machine (most
// through AssembledMachine, which holds its devices: assembled_machine.h) and
// says only which devices sit at which ports, on which interrupt lines and
// vectors, and which console and firmware it has.
//
// A machine is an object: tests may create several in one process; one of
// them at a time runs the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu/cpu_api.h"
#include "platform/boards/host_hooks.h"
#include "platform/cables/line_endpoint.h"

namespace platform {

enum class ClockMode {
  real,  // follows the host's monotonic clock; sleeps when the program idles
  fast,  // jumps to the next event when the program idles
};

// A DOS drive: a host directory. `size_bytes` 0 means the host file system
// decides free space; otherwise the drive holds at most that many bytes of
// files, and writes come up short when it is full.
struct DriveMapping {
  char letter = 'C';
  std::string host_dir = ".";
  uint64_t size_bytes = 0;
};

struct MachineConfig {
  ClockMode clock = ClockMode::real;
  // Memory left to the program for its buffers (what the C runtime reports
  // as free after the program's own image).
  uint32_t memory_bytes = 256 * 1024;
  // The cables of the first and second serial port; nullptr leaves the
  // port without one.
  LineEndpoint* com[2] = {nullptr, nullptr};
  std::vector<DriveMapping> drives = {DriveMapping{}};
  char current_drive = 'C';
  // The DOS command tail: everything after the program name.
  std::string command_tail;
  // The host side; nullptr runs without one (tests).
  HostHooks* host = nullptr;
  // DOS without the communications control call on AUX (function 44h), as
  // before version 2.05 (the Rainbow's DOS has it).
  bool dos_without_aux_control = false;
};

class Console;
class Keyboard;
class Pic8259;
class Cpu;
class FarMemory;
class Scheduler;
class DosServices;

// The program's entry point, as the C runtime calls it. It ends through the
// DOS exit call.
using ProgramMain = int (*)(int argc, char** argv);

class Machine {
 public:
  virtual ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Boots the machine (power-on state of every device, firmware and DOS
  // installed) and runs the program until it exits through DOS or the
  // machine is powered off. Returns the exit code, or -1 after power_off,
  // or kMachineFaultExitCode when the machine met a fatal error
  // (fault_message() says which).
  int run(ProgramMain program);
  static constexpr int kMachineFaultExitCode = -2;
  const std::string& fault_message() const;

  // The program stops at its next platform call. Callable from events,
  // host hooks and endpoints.
  void power_off();

  // The virtual clock, in nanoseconds since power-on.
  int64_t now_ns() const;
  // The host's clock in the real clock mode, in nanoseconds since power-on:
  // what the virtual clock follows (and never runs ahead of to an event the
  // outside world would see).
  int64_t host_ns_since_power_on() const;

  // One-shot events on the virtual clock, for the host side and tests.
  void at(int64_t when_ns, std::function<void()> action);
  void after(int64_t delay_ns, std::function<void()> action);

  // What the host shows and where it types.
  virtual Console& screen() = 0;
  virtual Keyboard& keyboard() = 0;

  const MachineConfig& config() const;

  // For tests: `hook` runs at the start of every platform call (nullptr:
  // none), so that a device event can be made to happen at a chosen call.
  void on_each_platform_call(std::function<void()> hook);

  // Wiring, for the assemblies and the boards they are built from: the
  // shared parts they connect their devices to.
  FarMemory& memory();
  Scheduler& scheduler();
  Cpu& cpu();
  DosServices& dos();

  // The I/O port map: `device` answers `count` ports from `base`, with the
  // offset from base (any type with read(offset) and write(offset, value)).
  // Ports nobody answers read 0xFF; writes to them are lost.
  template <typename Device>
  void map_ports(uint16_t base, uint16_t count, Device& device) {
    add_port_range(base, count, [&device](uint16_t offset) { return device.read(offset); },
                   [&device](uint16_t offset, uint8_t value) { device.write(offset, value); });
  }
  void add_port_range(uint16_t base, uint16_t count, std::function<uint8_t(uint16_t)> read,
                      std::function<void(uint16_t, uint8_t)> write);
  // A device whose `registers` sit on every other port from `base` (a chip
  // on one byte lane of a 16-bit bus): register n at base + 2n. The odd
  // ports between answer nothing.
  template <typename Device>
  void map_even_ports(uint16_t base, uint16_t registers, Device& device) {
    add_port_range(
        base, uint16_t(2 * registers),
        [&device](uint16_t offset) { return (offset & 1) ? uint8_t(0xFF) : device.read(offset / 2); },
        [&device](uint16_t offset, uint8_t value) {
          if (!(offset & 1)) device.write(offset / 2, value);
        });
  }

  // Memory-mapped devices: `device` answers `count` bytes of far memory
  // from linear address `base` in place of RAM, with the offset from base.
  template <typename Device>
  void map_memory(uint32_t base, uint32_t count, Device& device) {
    add_memory_range(base, count, [&device](uint32_t offset) { return device.read(int(offset)); },
                     [&device](uint32_t offset, uint8_t value) { device.write(int(offset), value); });
  }
  void add_memory_range(uint32_t base, uint32_t count, std::function<uint8_t(uint32_t)> read,
                        std::function<void(uint32_t, uint8_t)> write);

  // A serial device on the cable of config().com[port]. `poll` lets it take
  // input from the cable when the host has looked at it (the real clock's
  // wake-ups, the host's turns); `takes_input` says whether it would take a
  // byte now, so that an idle machine wakes for the cable's descriptor only
  // then (a receiver still busy with its last character asks the cable
  // itself when it is done).
  void add_serial_line(int port, std::function<void()> poll, std::function<bool()> takes_input);
  // The same for a device that lives as long as the machine and has both
  // as poll_line() and ready_to_receive().
  template <typename SerialDevice>
  void add_serial_line(int port, SerialDevice& device) {
    add_serial_line(
        port, [&device] { device.poll_line(); }, [&device] { return device.ready_to_receive(); });
  }

  // The machine's interrupt controller: its output on the CPU's request
  // line, and the CPU's acknowledge cycle answered by it. Without one the
  // CPU is never handed an interrupt.
  void connect_interrupt_controller(Pic8259& pic);

  // Firmware on each of `pic`'s eight vectors from `vector_base` that only
  // ends the interrupt (a non-specific end of interrupt to the controller),
  // as a system's handlers do for the lines it leaves to the program.
  void install_end_of_interrupt_handlers(Pic8259& pic, uint8_t vector_base);

  // Points `vector` at a new firmware routine. A routine that changes what
  // the program can see says so with cpu().mark_work(); one that does not
  // counts towards idling.
  void install_firmware(uint8_t vector, std::function<void(cpu::Regs&)> routine);

  // For a firmware routine that writes to a console fed byte by byte (one
  // with write(byte) and the grid() the host shows): the call counts as
  // work only when the screen changed, so a program that is still sending
  // the middle of a sequence counts towards idling.
  template <typename ByteConsole>
  void write_console(ByteConsole& console, uint8_t byte) {
    const uint64_t before = console.grid().version();
    console.write(byte);
    if (console.grid().version() != before) mark_work();
  }
  // DOS's console output (CON, its console calls) byte by byte to `console`
  // (one with write(byte) that lives as long as the machine).
  template <typename ByteConsole>
  void send_dos_console_output_to(ByteConsole& console) {
    set_dos_console_output([&console](std::string_view text) {
      for (char c : text) console.write(uint8_t(c));
    });
  }

 protected:
  explicit Machine(MachineConfig config);

  // What each assembly provides.
  // Power-on state of the machine's own devices and their cables.
  virtual void power_on_devices() = 0;
  // The firmware's vectors and data, after DOS is in place.
  virtual void install_firmware_services() = 0;

 private:
  void mark_work();  // cpu().mark_work(), where the header cannot see Cpu
  // dos().set_console_output(), where the header cannot see DosServices
  void set_dos_console_output(std::function<void(std::string_view)> output);

  struct Core;
  std::unique_ptr<Core> core_;
};

}  // namespace platform
