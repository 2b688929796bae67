/*
 * Runs routines by far address and keeps the books that tell a busy program from one spinning
 * idle. Routines are entered in a code table keyed by linear address; interrupts read a vector
 * from far memory and look its target up there, so a handler must be given an address before its
 * vector is used. Port and memory accesses compare each value with an earlier one and set a shared
 * work mark, which the bracket around each platform call and the firmware's wait loop consume to
 * decide when the machine may idle.
 */
#include "platform/cpu/cpu.h"

#include <cstdio>
#include <utility>

#include "platform/cpu/cpu_bus.h"
#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_fault.h"

namespace platform {
namespace {

constexpr uint16_t kReturnedFlags = cpu::kCarryFlag | cpu::kZeroFlag;
constexpr size_t kPortCount = 0x10000;

std::string describe(cpu::FarPtr address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", address.seg, address.off);
  return text;
}

}  // namespace

Cpu::Cpu(FarMemory& memory, CpuBus& bus)
    : memory_(memory),
      bus_(bus),
      last_written_(kPortCount, kNoValueYet),
      last_read_(kPortCount, kNoValueYet) {}

// Routine addresses handed out earlier lead nowhere after this, so firmware routines have to be
// added again. The vector table lies in far memory and is not touched here; device mappings stay,
// but their remembered values are forgotten.
void Cpu::reset() {
  interrupt_flag_ = false;
  code_.clear();
  program_routines_.clear();
  next_program_offset_ = kRoutineSpacing;
  next_firmware_offset_ = kFirmwareFirstOffset;
  work_ = false;
  idle_calls_ = 0;
  interrupts_delivered_ = 0;
  std::fill(last_written_.begin(), last_written_.end(), kNoValueYet);
  std::fill(last_read_.begin(), last_read_.end(), kNoValueYet);
  for (Mapped& mapped : mapped_) {
    std::fill(mapped.last_written.begin(), mapped.last_written.end(), kNoValueYet);
    std::fill(mapped.last_read.begin(), mapped.last_read.end(), kNoValueYet);
  }
}

// Scopes may nest: each puts back the CPU it found, so they must end in reverse order, on the
// thread that made them.
Cpu::MadeCurrent::MadeCurrent(Cpu& cpu) : previous_(current_) { current_ = &cpu; }
Cpu::MadeCurrent::~MadeCurrent() { current_ = previous_; }

uint32_t Cpu::linear(cpu::FarPtr address) { return FarMemory::linear(address.seg, address.off); }

// --- code and vector tables -------------------------------------------------

cpu::FarPtr Cpu::add_firmware_routine(Routine routine) {
  // Offsets run from E000 to FFF0 in steps of 10h, room for 512 routines; the next step wraps to
  // 0, which marks the segment as full.
  if (next_firmware_offset_ == 0) throw MachineFault("firmware code segment full");
  cpu::FarPtr address{kFirmwareSegment, next_firmware_offset_};
  next_firmware_offset_ = uint16_t(next_firmware_offset_ + kRoutineSpacing);
  code_[linear(address)] = std::move(routine);
  return address;
}

cpu::FarPtr Cpu::routine_address(cpu::InterruptRoutine routine) {
  auto known = program_routines_.find(routine);
  if (known != program_routines_.end()) return known->second;
  if (next_program_offset_ == 0) throw MachineFault("program code segment full");
  cpu::FarPtr address{kProgramCodeSegment, next_program_offset_};
  next_program_offset_ = uint16_t(next_program_offset_ + kRoutineSpacing);
  program_routines_[routine] = address;
  code_[linear(address)] = routine;
  return address;
}

// Vector 21h, for example, has its offset at 0000:0084 and its segment at 0000:0086.
cpu::FarPtr Cpu::vector(uint8_t number) const {
  uint16_t entry = uint16_t(number * 4);
  return {memory_.read16(0, uint16_t(entry + 2)), memory_.read16(0, entry)};
}

void Cpu::set_vector(uint8_t number, cpu::FarPtr target) {
  uint16_t entry = uint16_t(number * 4);
  memory_.write16(0, entry, target.off);
  memory_.write16(0, uint16_t(entry + 2), target.seg);
}

// --- running routines --------------------------------------------------------

void Cpu::call_far(cpu::FarPtr target, cpu::Regs& regs) {
  auto routine = code_.find(linear(target));
  if (routine == code_.end()) {
    throw MachineFault("call to " + describe(target) + ", where there is no code");
  }
  // The table is node-based and only reset() empties it, so the routine
  // stays put even if it installs others while it runs.
  routine->second(regs);
}

void Cpu::chain(cpu::FarPtr target, cpu::Regs& regs) {
  // The routine may change IF, so the caller's state is put back whatever it did.
  bool enabled = interrupt_flag_;
  call_far(target, regs);
  interrupt_flag_ = enabled;
}

void Cpu::software_interrupt(uint8_t number, cpu::Regs& regs) {
  uint16_t at_int = flags();
  // Carry and zero go in as the caller left them, so a routine that ignores them hands them back
  // unchanged. With IF set and a routine that sets only carry, flags go in as 0202h and come back
  // as 0203h.
  regs.flags = uint16_t(at_int | (regs.flags & kReturnedFlags));
  interrupt_flag_ = false;
  call_far(vector(number), regs);
  interrupt_flag_ = (at_int & cpu::kInterruptFlag) != 0;
  regs.flags = uint16_t((at_int & ~kReturnedFlags) | (regs.flags & kReturnedFlags));
}

void Cpu::run_hardware_interrupt(uint8_t number) {
  cpu::Regs regs;
  interrupt_flag_ = false;
  call_far(vector(number), regs);
  interrupt_flag_ = true;  // only delivered while IF was set; IRET sets it back
  ++interrupts_delivered_;
  work_ = true;
}

// --- ports --------------------------------------------------------------------

uint8_t Cpu::in(uint16_t port) {
  uint8_t value = bus_.in(port);
  // The empty mark is -1, which no byte equals, so the first read of a port counts as work.
  if (last_read_[port] != value) work_ = true;
  last_read_[port] = value;
  return value;
}

void Cpu::out(uint16_t port, uint8_t value) {
  if (last_written_[port] != value) work_ = true;
  last_written_[port] = value;
  bus_.out(port, value);
}

// --- memory-mapped devices -------------------------------------------------------

void Cpu::map_device(MappedDevice device) {
  // Taken before the device is moved from in the next statement.
  const uint32_t count = device.count;
  mapped_.push_back(Mapped{std::move(device), std::vector<int16_t>(count, kNoValueYet),
                           std::vector<int16_t>(count, kNoValueYet)});
}

Cpu::Mapped* Cpu::mapped_at(uint32_t address) {
  for (Mapped& mapped : mapped_) {
    // The subtraction is unsigned: an address below the range wraps to a huge value and fails the
    // same single test. Where ranges overlap, the one mapped first answers.
    if (address - mapped.device.first < mapped.device.count) return &mapped;
  }
  return nullptr;
}

uint8_t Cpu::read_memory8(uint16_t seg, uint16_t off) {
  const uint32_t address = FarMemory::linear(seg, off);
  Mapped* mapped = mapped_at(address);
  if (mapped == nullptr) return memory_.read8(seg, off);
  const uint32_t offset = address - mapped->device.first;
  const uint8_t value = mapped->device.read(offset);
  if (mapped->last_read[offset] != value) work_ = true;
  mapped->last_read[offset] = value;
  return value;
}

void Cpu::write_memory8(uint16_t seg, uint16_t off, uint8_t value) {
  const uint32_t address = FarMemory::linear(seg, off);
  Mapped* mapped = mapped_at(address);
  if (mapped == nullptr) {
    // Compared before the write, since RAM itself holds the previous value; rewriting the same
    // byte leaves the call idle.
    if (memory_.read8(seg, off) != value) work_ = true;
    memory_.write8(seg, off, value);
    return;
  }
  const uint32_t offset = address - mapped->device.first;
  if (mapped->last_written[offset] != value) work_ = true;
  mapped->last_written[offset] = value;
  mapped->device.write(offset, value);
}

// --- waiting in firmware -------------------------------------------------------

void Cpu::wait_turn() {
  bool enabled = interrupt_flag_;
  // A software interrupt enters its routine with IF clear, so without this no handler could run
  // and end the wait.
  interrupt_flag_ = true;
  begin_call();
  if (!work_) bus_.idle();
  // Cleared so that the next turn is judged only by what happens from here on.
  work_ = false;
  idle_calls_ = 0;
  interrupt_flag_ = enabled;
}

}  // namespace platform
