// The machine-level API on the running machine's CPU model. Each call is
// one bracket: time passes and interrupts are delivered before it, pending
// interrupts again after it, and the CPU counts whether it did anything.
#include "platform/cpu/cpu_api.h"

#include <type_traits>

#include "platform/cpu/cpu.h"
#include "platform/cpu/machine_fault.h"

namespace cpu {
namespace {

[[noreturn, gnu::cold, gnu::noinline]] void no_machine_running() {
  throw platform::MachineFault("platform call with no machine running");
}

// Inline at every call: the fault is out of the way.
inline platform::Cpu& running_cpu() {
  platform::Cpu* cpu = platform::Cpu::current();
  if (cpu == nullptr) no_machine_running();
  return *cpu;
}

// Runs `operation` inside the bracket of one platform call.
template <typename Operation>
auto platform_call(Operation operation) {
  platform::Cpu& cpu = running_cpu();
  cpu.begin_call();
  // A void result cannot be held in a variable, so that case has its own branch. In the other, the
  // result is taken before end_call(), so a handler run there cannot change the value returned. If
  // the operation throws, end_call() is skipped in both.
  if constexpr (std::is_void_v<decltype(operation(cpu))>) {
    operation(cpu);
    cpu.end_call();
  } else {
    auto result = operation(cpu);
    cpu.end_call();
    return result;
  }
}

}  // namespace

uint8_t inb(uint16_t port) {
  return platform_call([&](platform::Cpu& cpu) { return cpu.in(port); });
}

void outb(uint16_t port, uint8_t value) {
  platform_call([&](platform::Cpu& cpu) { cpu.out(port, value); });
}

uint8_t peekb(uint16_t seg, uint16_t off) {
  return platform_call([&](platform::Cpu& cpu) { return cpu.read_memory8(seg, off); });
}

uint16_t peekw(uint16_t seg, uint16_t off) {
  return platform_call([&](platform::Cpu& cpu) {
    // Both halves are read inside one bracket, low byte first: 34h at off and 12h at off + 1 give
    // 1234h. The cast wraps offset FFFFh to 0000h in the same segment.
    const uint8_t low = cpu.read_memory8(seg, off);
    return uint16_t(low | cpu.read_memory8(seg, uint16_t(off + 1)) << 8);
  });
}

void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  platform_call([&](platform::Cpu& cpu) { cpu.write_memory8(seg, off, value); });
}

void pokew(uint16_t seg, uint16_t off, uint16_t value) {
  platform_call([&](platform::Cpu& cpu) {
    cpu.write_memory8(seg, off, uint8_t(value));
    cpu.write_memory8(seg, uint16_t(off + 1), uint8_t(value >> 8));
  });
}

void cli() {
  platform_call([](platform::Cpu& cpu) { cpu.set_interrupt_flag(false); });
}

void sti() {
  // The flag is set before end_call(), so an interrupt held back until now can be delivered before
  // this call returns.
  platform_call([](platform::Cpu& cpu) { cpu.set_interrupt_flag(true); });
}

uint16_t save_flags() {
  return platform_call([](platform::Cpu& cpu) { return cpu.flags(); });
}

void restore_flags(uint16_t flags) {
  // Only the 0200h bit counts: 0246h enables interrupts, 0046h disables them, and carry or zero in
  // `flags` is ignored.
  platform_call([&](platform::Cpu& cpu) { cpu.set_interrupt_flag((flags & kInterruptFlag) != 0); });
}

FarPtr routine_address(InterruptRoutine routine) {
  return platform_call([&](platform::Cpu& cpu) { return cpu.routine_address(routine); });
}

void chain(FarPtr target, Regs& regs) {
  platform_call([&](platform::Cpu& cpu) { cpu.chain(target, regs); });
}

void int86(uint8_t vector, Regs& regs) {
  platform_call([&](platform::Cpu& cpu) { cpu.software_interrupt(vector, regs); });
}

}  // namespace cpu
