// The CPU model on a bench bus: a real PIC at ports 20h and 21h, a clock
// that fires when told to, and a count of the times the machine was asked
// to idle.
#include "platform/cpu/cpu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cpu/cpu_api.h"
#include "platform/cpu/cpu_bus.h"
#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_fault.h"
#include "platform/chips/pic8259.h"

namespace platform {
namespace {

// Ports other than the PIC's read as port_value and swallow writes. With port_value left alone,
// repeated reads of such a port give the same answer, which is what a spinning program sees.
struct BenchBus : CpuBus {
  Pic8259 pic;
  int idles = 0;
  // The answer pass_time gives: true reports a timed event on every call, which counts as activity
  // and holds off idling.
  bool event_each_call = false;
  uint8_t port_value = 0;
  // A device at E000:0000..00FF in far memory.
  std::vector<std::pair<uint32_t, uint8_t>> device_writes;
  uint8_t device_value = 0x5A;
  // The low bit of the port picks the PIC register: 0 for 20h, 1 for 21h.
  uint8_t in(uint16_t port) override { return is_pic(port) ? pic.read(port & 1) : port_value; }
  void out(uint16_t port, uint8_t value) override {
    if (is_pic(port)) pic.write(port & 1, value);
  }
  static bool is_pic(uint16_t port) { return port == 0x20 || port == 0x21; }
  int acknowledge_interrupt() override { return pic.acknowledge(); }
  bool pass_time() override { return event_each_call; }
  void idle() override { ++idles; }
};

// What the routines below saw; plain functions can only report through globals.
std::vector<std::string> trace;
// Starts out true, so a test that expects false passes only if the handler ran and found
// interrupts off.
bool if_seen_in_handler = true;
// Where hook passes control on to; it must be set before an interrupt can reach hook.
cpu::FarPtr previous_handler{};

void serial_handler(cpu::Regs&) {
  if_seen_in_handler = (cpu::save_flags() & cpu::kInterruptFlag) != 0;
  trace.push_back("serial");
  cpu::outb(0x20, 0x20);
}

void timer_handler(cpu::Regs&) {
  trace.push_back("timer");
  cpu::outb(0x20, 0x20);
}

// Sends no end of interrupt itself, since the handler it chains to does; a second one could end
// another line still in service.
void hook(cpu::Regs& regs) {
  trace.push_back("hook");
  cpu::chain(previous_handler, regs);
}

void fails_with_zero(cpu::Regs& regs) {
  if_seen_in_handler = (cpu::save_flags() & cpu::kInterruptFlag) != 0;
  regs.flags |= cpu::kCarryFlag | cpu::kZeroFlag;
  regs.flags &= uint16_t(~cpu::kInterruptFlag);  // an IRET restores the caller's IF anyway
  regs.ax = 0x1234;
}

class CpuTest : public testing::Test {
 protected:
  CpuTest() {
    // The device covers linear E0000h to E00FFh. Reads give device_value whatever the offset;
    // writes are logged with their offset inside the device.
    cpu.map_device({0xE0000, 0x100, [this](uint32_t) { return bus.device_value; },
                    [this](uint32_t offset, uint8_t value) { bus.device_writes.push_back({offset, value}); }});
    cpu.reset();
    // A 0 in the mask register lets all eight lines through.
    bus.pic.write(1, 0x00);
    // These globals outlive the fixture, so what an earlier test left in them has to go.
    trace.clear();
    if_seen_in_handler = true;
    previous_handler = {};
  }

  // Lowering the line first makes a fresh rising edge even if an earlier call left it high; an
  // edge-triggered PIC takes only the edge as a request.
  void raise_irq(int line) {
    bus.pic.lower(line);
    bus.pic.raise(line);
  }

  FarMemory memory;
  BenchBus bus;
  Cpu cpu{memory, bus};
  // Makes this cpu the one that the free cpu:: functions act on. Being declared last, it is
  // destroyed first, while the Cpu still exists.
  Cpu::MadeCurrent current{cpu};
};

TEST_F(CpuTest, IrqWaitsWhileInterruptsAreDisabledAndRunsAtSti) {
  cpu::sti();
  cpu::cli();
  cpu.set_vector(0x0C, cpu::routine_address(serial_handler));
  raise_irq(4);
  // Platform calls are the points where an interrupt can come in; with IF clear both of these must
  // leave it pending.
  cpu::peekb(0, 0);
  cpu::inb(0x3FD);
  EXPECT_TRUE(trace.empty());
  cpu::sti();
  EXPECT_EQ(trace, std::vector<std::string>{"serial"});
  EXPECT_FALSE(if_seen_in_handler);
  EXPECT_TRUE(cpu::save_flags() & cpu::kInterruptFlag) << "IRET enables again";
}

TEST_F(CpuTest, IrqIsDeliveredAtTheNextCallWithInterruptsEnabled) {
  cpu::sti();
  cpu.set_vector(0x0C, cpu::routine_address(serial_handler));
  raise_irq(4);
  EXPECT_TRUE(trace.empty()) << "nothing happens between calls";
  cpu::peekw(0x40, 0x6C);
  EXPECT_EQ(trace, std::vector<std::string>{"serial"});
}

TEST_F(CpuTest, RestoreFlagsThatEnablesDeliversAndPendingIrqsRunInPriorityOrder) {
  cpu::sti();
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu.set_vector(0x08, cpu::routine_address(timer_handler));
  cpu.set_vector(0x0C, cpu::routine_address(serial_handler));
  // The line of lower priority is raised first, so "timer" ahead of "serial" shows the PIC's order
  // and not that of arrival. Both run within the one restore_flags call.
  raise_irq(4);
  raise_irq(0);
  cpu::pokeb(0x2000, 0, 1);
  EXPECT_TRUE(trace.empty());
  cpu::restore_flags(flags);
  EXPECT_EQ(trace, (std::vector<std::string>{"timer", "serial"}));
}

TEST_F(CpuTest, ChainRunsThePreviousHandlerAndKeepsTheInterruptFlag) {
  cpu::sti();
  cpu.set_vector(0x08, cpu::routine_address(timer_handler));
  // Read before hook goes in; afterwards the vector would give hook's own address, and hook would
  // chain to itself without end.
  previous_handler = cpu.vector(0x08);
  cpu.set_vector(0x08, cpu::routine_address(hook));
  raise_irq(0);
  cpu::peekb(0, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"hook", "timer"}));

  cpu::Regs regs;
  // The routine clears IF only in regs.flags, and chain must not carry that over to the CPU.
  cpu::chain(cpu::routine_address(fails_with_zero), regs);
  EXPECT_TRUE(if_seen_in_handler) << "chain is no INT: interrupts stay as they are";
  EXPECT_TRUE(cpu::save_flags() & cpu::kInterruptFlag);
}

// A service answers through registers, carry and zero; the other flags stay the caller's. So IF is
// off in the handler, yet set afterwards both in regs.flags and in the CPU, although the handler
// cleared its copy.
TEST_F(CpuTest, Int86RunsWithInterruptsOffAndReturnsCarryAndZeroOnly) {
  cpu::sti();
  cpu.set_vector(0x60, cpu::routine_address(fails_with_zero));
  cpu::Regs regs;
  cpu::int86(0x60, regs);
  EXPECT_FALSE(if_seen_in_handler);
  EXPECT_EQ(regs.ax, 0x1234);
  EXPECT_TRUE(regs.carry());
  EXPECT_TRUE(regs.flags & cpu::kZeroFlag);
  EXPECT_TRUE(regs.flags & cpu::kInterruptFlag) << "flags but for carry and zero come back";
  EXPECT_TRUE(cpu::save_flags() & cpu::kInterruptFlag);
}

TEST_F(CpuTest, RoutineAddressesAreStableDistinctAndInTheProgramSegment) {
  cpu::FarPtr serial = cpu::routine_address(serial_handler);
  cpu::FarPtr timer = cpu::routine_address(timer_handler);
  EXPECT_EQ(serial.seg, Cpu::kProgramCodeSegment);
  EXPECT_EQ(timer.seg, Cpu::kProgramCodeSegment);
  EXPECT_NE(serial, timer);
  EXPECT_EQ(cpu::routine_address(serial_handler), serial);
}

TEST_F(CpuTest, VectorTableIsFourBytesAVectorOffsetFirst) {
  cpu::FarPtr target = cpu::routine_address(timer_handler);
  // Vector 1Ch sits at 0000:0070, with the offset in that word and the segment in the one at
  // 0072h.
  cpu::pokew(0, 0x1C * 4, target.off);
  cpu::pokew(0, 0x1C * 4 + 2, target.seg);
  EXPECT_EQ(cpu.vector(0x1C), target);
  cpu::Regs regs;
  cpu::int86(0x1C, regs);
  EXPECT_EQ(trace, std::vector<std::string>{"timer"});
}

TEST_F(CpuTest, InterruptThroughAVectorWithoutCodeIsAMachineFault) {
  cpu::sti();
  cpu::Regs regs;
  EXPECT_THROW(cpu::int86(0x61, regs), MachineFault);
  cpu::sti();  // a fault ends the run; this test goes on from a clean IF
  // An address that belongs to no routine; the fault text has to name it, so that the bad vector
  // can be traced.
  cpu.set_vector(0x0D, {0x1234, 0x5678});
  raise_irq(5);
  try {
    cpu::peekb(0, 0);
    FAIL() << "no fault";
  } catch (const MachineFault& fault) {
    EXPECT_NE(std::string(fault.what()).find("1234:5678"), std::string::npos) << fault.what();
  }
}

TEST(CpuWithoutMachine, PlatformCallIsAMachineFault) {
  EXPECT_THROW(cpu::inb(0x3F8), MachineFault);
}

// Idle detection: which repeated calls count as spinning.
struct IdleCase {
  const char* name;
  // Gets the turn number, so a case can repeat itself exactly or do something new each time.
  void (*one_turn)(int turn);
  bool idle;
};

// Repeating a call that changes nothing is spinning; sending new values to a port, memory or a
// device is work. A poke of 0 over 0 therefore counts as spinning.
const IdleCase kIdleCases[] = {
    {"SameWriteToAPort", [](int) { cpu::outb(0x3F9, 0x03); }, true},
    {"ChangingWrites", [](int turn) { cpu::outb(0x3F9, uint8_t(turn)); }, false},
    {"ReadingTheSameValue", [](int) { cpu::inb(0x3FD); }, true},
    {"TickerReadUnderCliSti",
     [](int) {
       // Reading two words with interrupts off keeps a tick from falling between the halves. The
       // cli and sti around the reads must not hide that the loop only waits.
       cpu::cli();
       cpu::peekw(0x2000, 0);
       cpu::peekw(0x2000, 2);
       cpu::sti();
     },
     true},
    {"PokeOfTheValueAlreadyThere", [](int) { cpu::pokew(0x2000, 0, 0); }, true},
    {"PokesThatChangeMemory", [](int turn) { cpu::pokew(0x2000, 0, uint16_t(turn)); }, false},
    {"ReadingTheSameDeviceRegister", [](int) { cpu::peekb(0xE000, 0x42); }, true},
    {"ChangingWritesToADevice", [](int turn) { cpu::pokeb(0xE000, 0x40, uint8_t(turn)); }, false},
};

class CpuIdle : public CpuTest, public testing::WithParamInterface<IdleCase> {};

TEST_P(CpuIdle, SpinningCallsMakeTheMachineIdle) {
  const IdleCase& c = GetParam();
  cpu::sti();
  // Long enough for a spin to be noticed more than once: after an idle the detection has to start
  // again, hence at least 2 below.
  for (int turn = 0; turn < 10 * Cpu::kIdleCalls; ++turn) c.one_turn(turn);
  if (c.idle) {
    EXPECT_GE(bus.idles, 2);
  } else {
    EXPECT_EQ(bus.idles, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, CpuIdle, testing::ValuesIn(kIdleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CpuTest, FarMemoryAtAMappedDeviceReachesTheDeviceNotRam) {
  cpu::pokeb(0xE000, 0x0042, 0x18);
  // DFFF:0053 is DFFF0h + 53h = E0043h, so the device must be found by linear address, not by
  // segment.
  cpu::pokeb(0xDFFF, 0x0010 + 0x0043, 0x05);  // the same range through another segment
  // A word reaches the device as two byte writes, low byte first: 41h to 20h, then 01h to 21h.
  cpu::pokew(0xE000, 0x0020, 0x0141);
  EXPECT_EQ(bus.device_writes,
            (std::vector<std::pair<uint32_t, uint8_t>>{{0x42, 0x18}, {0x43, 0x05}, {0x20, 0x41}, {0x21, 0x01}}));
  EXPECT_EQ(memory.read8(0xE000, 0x0042), 0) << "RAM under the device is untouched";
  EXPECT_EQ(cpu::peekb(0xE000, 0x0041), 0x5A);
  cpu::pokeb(0xE000, 0x0100, 0x77);  // past the device: RAM again
  EXPECT_EQ(memory.read8(0xE000, 0x0100), 0x77);
  EXPECT_EQ(bus.device_writes.size(), 4u);
}

TEST_F(CpuTest, TimedEventsAndInterruptsKeepTheMachineBusy) {
  bus.event_each_call = true;
  // This write repeated is a spin in kIdleCases; here only the event on each call keeps the
  // machine awake.
  for (int turn = 0; turn < 4 * Cpu::kIdleCalls; ++turn) cpu::outb(0x3F9, 0x03);
  EXPECT_EQ(bus.idles, 0);

  bus.event_each_call = false;
  cpu::sti();
  cpu.set_vector(0x08, cpu::routine_address(timer_handler));
  for (int turn = 0; turn < 4 * Cpu::kIdleCalls; ++turn) {
    // An interrupt every half of kIdleCalls breaks each quiet run before it is long enough to
    // idle.
    if (turn % (Cpu::kIdleCalls / 2) == 0) raise_irq(0);
    cpu::outb(0x3F9, 0x03);
  }
  EXPECT_EQ(bus.idles, 0);
}

TEST_F(CpuTest, WaitTurnIdlesAtOnceWithInterruptsEnabled) {
  cpu.set_vector(0x08, cpu::routine_address(timer_handler));
  raise_irq(0);
  cpu.wait_turn();  // interrupts are off, as inside an INT, yet the tick runs
  EXPECT_EQ(trace, std::vector<std::string>{"timer"});
  EXPECT_EQ(bus.idles, 0) << "an interrupt ran: look again before sleeping";
  // IF was let on just for the tick and must be back off on return, as the caller had it.
  EXPECT_FALSE(cpu.interrupt_flag());
  // Nothing is pending now, so a single call idles, without the long run of repeats that other
  // calls need.
  cpu.wait_turn();
  EXPECT_EQ(bus.idles, 1);
}

}  // namespace
}  // namespace platform
