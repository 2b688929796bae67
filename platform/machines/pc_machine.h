// The IBM PC stand-in: an 8086-style CPU model (interrupt flag, vector table,
// IRQ delivery at platform calls), an 8259 PIC, the 8253 timer ticking IRQ0,
// two 8250 UARTs (COM1 at 0x3F8 on IRQ4, COM2 at 0x2F8 on IRQ3), BIOS video
// (interrupt 10h) on an 80 x 25 text screen, the BIOS keyboard (interrupt
// 16h), DOS (interrupt 21h) over host directories, and the C runtime's memory.
//
// A machine is an object: tests may create several in one process; one of
// them at a time runs the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machines/host_hooks.h"
#include "platform/devices/line_endpoint.h"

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

struct PcConfig {
  ClockMode clock = ClockMode::real;
  // Memory left to the program for its buffers (what the C runtime reports
  // as free after the program's own image).
  uint32_t memory_bytes = 256 * 1024;
  // COM1 and COM2; nullptr leaves the port without a cable.
  LineEndpoint* com[2] = {nullptr, nullptr};
  std::vector<DriveMapping> drives = {DriveMapping{}};
  char current_drive = 'C';
  // The DOS command tail: everything after the program name.
  std::string command_tail;
  // The host side; nullptr runs without one (tests).
  HostHooks* host = nullptr;
};

class TextScreen;
class BiosKeyboard;
class Uart8250;
class Pic8259;
class Pit8253;

// The program's entry point, as the C runtime calls it. It ends through the
// DOS exit call.
using ProgramMain = int (*)(int argc, char** argv);

class PcMachine {
 public:
  explicit PcMachine(PcConfig config);
  ~PcMachine();
  PcMachine(const PcMachine&) = delete;
  PcMachine& operator=(const PcMachine&) = delete;

  // Boots the machine (power-on state of every device, BIOS and DOS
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

  // One-shot events on the virtual clock, for the host side and tests.
  void at(int64_t when_ns, std::function<void()> action);
  void after(int64_t delay_ns, std::function<void()> action);

  TextScreen& screen();
  BiosKeyboard& keyboard();
  Uart8250& uart(int index);  // 0 = COM1, 1 = COM2
  Pic8259& pic();
  Pit8253& pit();

  const PcConfig& config() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
