// The CPU model behind the cpu:: calls. It does not execute instructions;
// it keeps what an 8086 program can observe around its own code:
//
//  - the interrupt flag (IF);
//  - the vector table at 0000:0000 (four bytes a vector, offset first),
//    kept in the machine's FarMemory where the program reads and writes it;
//  - a code table that maps far addresses to routines: the program's
//    interrupt routines get addresses in the program code segment, the
//    firmware's (BIOS, DOS) live in segment F000;
//  - hardware interrupt delivery: at every platform call made with IF set,
//    the interrupt controller is asked for a request; its vector's routine
//    runs with IF clear, and IF is set again after it (the IRET).
//
// Every platform call is bracketed by begin_call() and end_call(). Between
// them the clock moves on and interrupts are delivered; a call that fired
// no event, delivered no interrupt and changed nothing counts as idle, and
// after kIdleCalls idle calls in a row the machine is told to idle.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/cpu/cpu_api.h"
#include "platform/cpu/cpu_bus.h"

namespace platform {

class CpuBus;
class FarMemory;

class Cpu {
 public:
  using Routine = std::function<void(cpu::Regs&)>;

  static constexpr uint16_t kProgramCodeSegment = 0x1000;
  static constexpr uint16_t kFirmwareSegment = 0xF000;
  static constexpr uint16_t kFirmwareFirstOffset = 0xE000;
  static constexpr uint16_t kRoutineSpacing = 0x10;
  static constexpr int kIdleCalls = 64;
  static constexpr uint16_t kFlagsAlwaysSet = 0x0002;  // bit 1 of the 8086 flags

  Cpu(FarMemory& memory, CpuBus& bus);
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // Power-on: IF clear, code table empty, idle count zero.
  void reset();

  // The CPU that the cpu:: calls act on on this thread, nullptr when no
  // machine is running. MadeCurrent sets it for its lifetime.
  static Cpu* current() { return current_; }
  class MadeCurrent {
   public:
    explicit MadeCurrent(Cpu& cpu);
    ~MadeCurrent();
    MadeCurrent(const MadeCurrent&) = delete;
    MadeCurrent& operator=(const MadeCurrent&) = delete;

   private:
    Cpu* previous_ = nullptr;
  };

  FarMemory& memory() { return memory_; }

  // The code table.
  cpu::FarPtr add_firmware_routine(Routine routine);
  cpu::FarPtr routine_address(cpu::InterruptRoutine routine);

  // The vector table.
  cpu::FarPtr vector(uint8_t number) const;
  void set_vector(uint8_t number, cpu::FarPtr target);

  // The flags register as far as the model keeps it.
  bool interrupt_flag() const { return interrupt_flag_; }
  void set_interrupt_flag(bool enabled) { interrupt_flag_ = enabled; }
  uint16_t flags() const {
    return uint16_t(kFlagsAlwaysSet | (interrupt_flag_ ? cpu::kInterruptFlag : 0));
  }

  // Runs the routine at `target`; IF is whatever it is now. A target with
  // no routine is a MachineFault.
  void call_far(cpu::FarPtr target, cpu::Regs& regs);
  // PUSHF; CALL FAR; the routine's IRET restores IF.
  void chain(cpu::FarPtr target, cpu::Regs& regs);
  // INT n: the vector's routine with IF clear; afterwards the flags are
  // those at the INT but for carry and zero, which the routine returns.
  void software_interrupt(uint8_t number, cpu::Regs& regs);
  // While IF is set, runs the handler of every request the interrupt
  // controller hands over. Asked at every platform call, so the usual
  // answer (nothing requested) comes from the request line without a call.
  void deliver_interrupts() {
    while (interrupt_flag_ && (request_line_ == nullptr || *request_line_)) {
      const int number = bus_.acknowledge_interrupt();
      if (number < 0) return;
      run_hardware_interrupt(uint8_t(number));
    }
  }
  // The interrupt controller's output, wired to the CPU's INTR pin: while
  // it is low the controller has nothing to hand over, and is not asked.
  // Without one the controller is asked at every chance. Part of the
  // machine's wiring, kept across reset().
  void connect_request_line(const bool* line) { request_line_ = line; }

  // Port access with the idle bookkeeping: a write counts as a change when
  // the value differs from the last one written to that port, a read when
  // it differs from the last one read from it.
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

  // A device that answers far memory accesses in place of RAM, as chips
  // decoded at memory addresses do: `count` bytes from linear address
  // `first`, each access handed the offset within the range. Mapped for the
  // CPU's lifetime (the machine's wiring), kept across reset().
  struct MappedDevice {
    uint32_t first = 0;
    uint32_t count = 0;
    std::function<uint8_t(uint32_t offset)> read;
    std::function<void(uint32_t offset, uint8_t value)> write;
  };
  void map_device(MappedDevice device);

  // Far memory as the program sees it: RAM, or a mapped device, with the
  // same idle bookkeeping as ports for the device's addresses.
  uint8_t read_memory8(uint16_t seg, uint16_t off);
  void write_memory8(uint16_t seg, uint16_t off, uint8_t value);

  // The bracket around each platform call.
  void begin_call() {
    if (call_hook_) call_hook_();
    if (bus_.pass_time()) work_ = true;
    deliver_interrupts();
  }
  void end_call() {
    deliver_interrupts();
    if (work_) {
      work_ = false;
      idle_calls_ = 0;
      return;
    }
    if (++idle_calls_ >= kIdleCalls) {
      idle_calls_ = 0;
      bus_.idle();
    }
  }
  // The current call did something (firmware output, a DOS call, a memory
  // write that changed a byte).
  void mark_work() { work_ = true; }
  // One turn of a firmware routine that waits (interrupt 16h reading a key):
  // with interrupts enabled, time passes and, when nothing happened, the
  // machine idles at once.
  void wait_turn();

  uint64_t interrupts_delivered() const { return interrupts_delivered_; }

  // For tests: runs at the start of every platform call, before time
  // passes and interrupts are delivered, so that a test can make an
  // interrupt pending at a chosen call.
  void set_call_hook(std::function<void()> hook) { call_hook_ = std::move(hook); }

 private:
  // Read at every platform call, so kept where the call can inline it.
  static inline thread_local Cpu* current_ = nullptr;

  static uint32_t linear(cpu::FarPtr address);
  struct Mapped {
    MappedDevice device;
    std::vector<int16_t> last_written;  // per address
    std::vector<int16_t> last_read;
  };
  Mapped* mapped_at(uint32_t address);
  void run_hardware_interrupt(uint8_t number);

  FarMemory& memory_;
  CpuBus& bus_;
  bool interrupt_flag_ = false;
  const bool* request_line_ = nullptr;
  std::unordered_map<uint32_t, Routine> code_;
  std::map<cpu::InterruptRoutine, cpu::FarPtr> program_routines_;
  uint16_t next_program_offset_ = kRoutineSpacing;
  uint16_t next_firmware_offset_ = kFirmwareFirstOffset;
  bool work_ = false;
  int idle_calls_ = 0;
  uint64_t interrupts_delivered_ = 0;
  std::function<void()> call_hook_;
  static constexpr int kNoValueYet = -1;
  std::vector<int16_t> last_written_;  // per port
  std::vector<int16_t> last_read_;     // per port
  std::vector<Mapped> mapped_;
};

}  // namespace platform
