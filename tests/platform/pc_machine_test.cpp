// The assembled PC stand-in running small programs on the fast clock.
#include "platform/boards/pc_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/firmware/bios_keyboard.h"
#include "platform/cpu/c_runtime.h"
#include "platform/cpu/cpu_api.h"
#include "platform/cpu/machine_exit.h"
#include "platform/chips/pic8259.h"
#include "platform/cpu/runtime.h"
#include "platform/consoles/text_screen.h"

namespace platform {
namespace {

constexpr int64_t kSecond_ns = 1'000'000'000;
// The BIOS keeps its tick count as a double word at 0040:006C, low word first.
constexpr uint16_t kBda = 0x40, kTicks = 0x6C;

// What the programs below report; ProgramMain is a plain function.
struct Observed {
  int turns = 0;
  int hook_calls = 0;
  uint32_t ticks_at_start = 0;
  uint32_t ticks_at_end = 0;
  // The keyboard test stores the key word here; the serial tests use it to pass the port base to
  // their handler.
  uint16_t key = 0;
  uint8_t byte = 0;
  std::vector<std::string> argv;
  std::string psp_tail;
  cpu::FarPtr previous{};
} observed;

// Interrupts are off so that no tick lands between the two word reads. Otherwise a step from
// 0000FFFFh to 00010000h could read as 0001FFFFh. It leaves interrupts enabled, even for a caller
// that had disabled them.
uint32_t ticks() {
  cpu::cli();
  uint32_t count = cpu::peekw(kBda, kTicks) | uint32_t(cpu::peekw(kBda, kTicks + 2)) << 16;
  cpu::sti();
  return count;
}

// The returned temporary is built directly in the caller's variable, so events may capture that
// variable's address.
PcMachine fast_machine(std::string command_tail = "", uint32_t memory_bytes = 256 * 1024) {
  MachineConfig config;
  config.clock = ClockMode::fast;
  config.command_tail = std::move(command_tail);
  config.memory_bytes = memory_bytes;
  return PcMachine(config);
}

class PcMachineTest : public testing::Test {
 protected:
  // The programs share one global, so each test must start from fresh values; the hook counts in
  // particular would carry over.
  PcMachineTest() { observed = Observed{}; }
};

double seconds(int64_t ns) { return double(ns) / kSecond_ns; }

// A tick lasts about 54.925 ms, so 1092 of them make 59.98 s. The tolerance of 0.06 s is a little
// over one tick.
TEST_F(PcMachineTest, WaitingSixtySecondsOnTheTimeOfDayJumpsTheFastClock) {
  PcMachine machine = fast_machine();
  int code = machine.run([](int, char**) {
    observed.ticks_at_start = ticks();
    while (ticks() - observed.ticks_at_start < 1092) ++observed.turns;  // 60 s of ticks
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(seconds(machine.now_ns()), 60.0, 0.06);
  // At 1 us a call, spinning through 60 s would take tens of millions of
  // turns; idle jumps make it a few hundred thousand at most.
  EXPECT_LT(observed.turns, 1'000'000);
}

TEST_F(PcMachineTest, BusyLoopStillSeesTimePass) {
  PcMachine machine = fast_machine();
  machine.run([](int, char**) {
    uint32_t start = ticks();
    // The loop ends at the first tick, about 0.0549 s after power-on. The turn count checked below
    // shows that the clock got there in small steps instead of one jump.
    for (uint16_t value = 1; ticks() == start; ++value) {
      cpu::pokew(0x2000, 0, value);  // a new value each turn: never idle
      ++observed.turns;
    }
    return 0;
  });
  EXPECT_GT(observed.turns, 1000);
  EXPECT_NEAR(seconds(machine.now_ns()), 0.0549, 0.001);
}

TEST_F(PcMachineTest, PowerOffFromAnEventEndsTheRun) {
  PcMachine machine = fast_machine();
  // The program below never returns, so this event is the only way out, and run then gives -1
  // instead of an exit code. The return after the endless loop only gives the lambda its int type.
  machine.at(5 * kSecond_ns, [&machine] { machine.power_off(); });
  int code = machine.run([](int, char**) {
    for (;;) cpu::peekb(0, 0);
    return 0;
  });
  EXPECT_EQ(code, -1);
  EXPECT_NEAR(seconds(machine.now_ns()), 5.0, 0.001);
}

struct ExitCase {
  const char* name;
  ProgramMain program;
  int code;
};

class PcMachineExit : public PcMachineTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(PcMachineExit, RunReturnsTheProgramsExitCode) {
  PcMachine machine = fast_machine();
  EXPECT_EQ(machine.run(GetParam().program), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PcMachineExit,
    testing::Values(ExitCase{"ReturnFromMain", [](int, char**) { return 7; }, 7},
                    ExitCase{"DosExitCall",
                             [](int, char**) {
                               cpu::Regs regs;
                               // AH = 4Ch ends the program and AL = 03h is its exit code. The 99
                               // below would come back only if the call returned.
                               regs.ax = 0x4C03;
                               cpu::int86(0x21, regs);
                               return 99;
                             },
                             3},
                    ExitCase{"ThrownProgramExit", [](int, char**) -> int { throw ProgramExit{1}; },
                             1}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing has set vector 60h, so it still holds 0000:0000. The call must end the run with the
// fault code and a message naming that address, not jump there.
TEST_F(PcMachineTest, InterruptThroughAnEmptyVectorIsReportedAsAFault) {
  PcMachine machine = fast_machine();
  int code = machine.run([](int, char**) {
    cpu::Regs regs;
    cpu::int86(0x60, regs);
    return 0;
  });
  EXPECT_EQ(code, PcMachine::kMachineFaultExitCode);
  EXPECT_NE(machine.fault_message().find("0000:0000"), std::string::npos) << machine.fault_message();
}

// The chained BIOS handler adds the tick and sends the end of interrupt. Without the chain, IRQ0
// would stay in service and the hook would not be called again.
void counting_timer_hook(cpu::Regs& regs) {
  ++observed.hook_calls;
  cpu::chain(observed.previous, regs);
}

TEST_F(PcMachineTest, TimerHookChainsToTheBiosWhichCountsAndAcknowledges) {
  PcMachine machine = fast_machine();
  machine.run([](int, char**) {
    // Vector 8 is two words, offset at 0000:0020 and segment at 0000:0022. With interrupts off, no
    // timer interrupt can go through a half-written vector or reach the hook before the previous
    // address is saved.
    cpu::cli();
    observed.previous = {cpu::peekw(0, 8 * 4 + 2), cpu::peekw(0, 8 * 4)};
    cpu::FarPtr hook = cpu::routine_address(counting_timer_hook);
    cpu::pokew(0, 8 * 4, hook.off);
    cpu::pokew(0, 8 * 4 + 2, hook.seg);
    // Reading the ticks also enables interrupts again, which is what lets the hook start running.
    observed.ticks_at_start = ticks();
    while (observed.hook_calls < 18) cpu::peekb(0, 0);
    observed.ticks_at_end = ticks();
    return 0;
  });
  EXPECT_EQ(observed.hook_calls, 18);
  EXPECT_EQ(observed.ticks_at_end - observed.ticks_at_start, 18u);
  EXPECT_EQ(machine.pic().isr(), 0) << "every tick was acknowledged";
  // Eighteen ticks of 54.9254 ms make about 0.989 s from power-on.
  EXPECT_NEAR(seconds(machine.now_ns()), 18 * 0.0549254, 0.001);
}

TEST_F(PcMachineTest, KeyboardReadWaitsForAKeyTypedLater) {
  PcMachine machine = fast_machine();
  machine.at(3 * kSecond_ns, [&machine] { machine.keyboard().push_key(0, scan::F1); });
  machine.run([](int, char**) {
    cpu::Regs regs;
    // Function 01h only looks for a key and sets the zero flag when there is none. Function 00h,
    // called next, waits until the event at 3 s delivers one.
    regs.set_ah(0x01);
    cpu::int86(0x16, regs);
    observed.byte = (regs.flags & cpu::kZeroFlag) ? 1 : 0;
    regs.set_ah(0x00);
    cpu::int86(0x16, regs);
    observed.key = regs.ax;
    return 0;
  });
  EXPECT_EQ(observed.byte, 1) << "no key at first";
  // The scan code is in the high byte; the low byte is the character, 0 for F1.
  EXPECT_EQ(observed.key, scan::F1 << 8);
  EXPECT_NEAR(seconds(machine.now_ns()), 3.0, 0.06);
}

TEST_F(PcMachineTest, TeletypeThroughInterrupt10hReachesTheScreen) {
  PcMachine machine = fast_machine();
  machine.run([](int, char**) {
    for (char c : std::string("Hi\r\n!")) {
      cpu::Regs regs;
      // AH = 0Eh is teletype output and AL the character. The inner cast keeps a negative char
      // from spilling ones into AH.
      regs.ax = uint16_t(0x0E00 | uint8_t(c));
      cpu::int86(0x10, regs);
    }
    return 0;
  });
  // The carriage return goes to column 0 and the line feed down a row, so "!" lands at row 1,
  // column 0 and leaves the cursor at column 1.
  EXPECT_EQ(machine.screen().row_text(0).substr(0, 3), "Hi ");
  EXPECT_EQ(machine.screen().row_text(1).substr(0, 2), "! ");
  EXPECT_EQ(machine.screen().cursor_row(), 1);
  EXPECT_EQ(machine.screen().cursor_col(), 1);
}

TEST_F(PcMachineTest, CommandTailBecomesArgvAndThePspTail) {
  PcMachine machine = fast_machine("/2  capture\tnow");
  int code = machine.run([](int argc, char** argv) {
    for (int i = 0; i < argc; ++i) observed.argv.push_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    uint8_t length = cpu::peekb(CRuntime::kPspSegment, 0x80);
    // The length byte at 80h does not count the closing carriage return, so the loop reads one
    // byte more. Here the length is 16, including the space put in front of the tail.
    for (int i = 0; i <= length; ++i) {
      observed.psp_tail += char(cpu::peekb(CRuntime::kPspSegment, uint16_t(0x81 + i)));
    }
    return argc;
  });
  EXPECT_EQ(code, 4);
  // Runs of spaces and the tab separate arguments in argv, while the PSP tail keeps them as typed.
  EXPECT_EQ(observed.argv, (std::vector<std::string>{"C:\\CORVANE.EXE", "/2", "capture", "now"}));
  EXPECT_EQ(observed.psp_tail, " /2  capture\tnow\r");
}

// The sizes add up exactly: 100,000 - 60,000 leaves 40,000. A request for 50,000 then gives null
// and must leave that figure unchanged.
TEST_F(PcMachineTest, MemoryBlocksComeOutOfTheConfiguredFreeMemory) {
  PcMachine machine = fast_machine("", 100'000);
  machine.run([](int, char**) {
    EXPECT_EQ(rt::memory_available(), 100'000u);
    uint8_t* block = rt::take_block(60'000);
    EXPECT_NE(block, nullptr);
    block[59'999] = 1;
    EXPECT_EQ(rt::memory_available(), 40'000u);
    EXPECT_EQ(rt::take_block(50'000), nullptr);
    EXPECT_EQ(rt::memory_available(), 40'000u);
    return 0;
  });
}

TEST_F(PcMachineTest, UnmappedPortsReadAllOnes) {
  PcMachine machine = fast_machine();
  machine.run([](int, char**) {
    // Writing 55h first shows that the port keeps nothing: the read gives FFh, not the value
    // written.
    cpu::outb(0x378, 0x55);
    observed.byte = cpu::inb(0x378);
    return 0;
  });
  EXPECT_EQ(observed.byte, 0xFF);
}

// The UARTs' interrupt outputs reach the PIC: COM1 on IRQ4, COM2 on IRQ3.
void serial_handler(cpu::Regs&) {
  ++observed.hook_calls;
  uint16_t base = observed.key;
  observed.byte = cpu::inb(uint16_t(base + 2));  // identification: clears the THRE interrupt
  // Turns off the UART's interrupts, so the handler is not called again. The write after it ends
  // the interrupt at the PIC.
  cpu::outb(uint16_t(base + 1), 0x00);
  cpu::outb(0x20, 0x20);
}

struct PortCase {
  const char* name;
  uint16_t base;
  uint8_t vector;
  // An AND mask for the PIC: a cleared bit lets its line through. EFh clears bit 4 for IRQ4, whose
  // vector is 08h + 4 = 0Ch; F7h clears bit 3 for IRQ3.
  uint8_t pic_enable_mask;
};

class PcMachineSerialIrq : public PcMachineTest, public testing::WithParamInterface<PortCase> {};

TEST_P(PcMachineSerialIrq, TransmitterEmptyInterruptRunsTheHandlerOnItsVector) {
  // Static, so the lambda can use it without a capture and still convert to a plain function. It
  // is assigned separately because an initialiser would run only for the first parameter, leaving
  // the Com2 run with Com1's port.
  static PortCase port;
  port = GetParam();
  observed.key = port.base;
  PcMachine machine = fast_machine();
  machine.run([](int, char**) {
    // Interrupts stay off until the vector, the UART and the PIC are all set, so the request
    // cannot arrive before its handler is in place.
    cpu::cli();
    cpu::FarPtr handler = cpu::routine_address(serial_handler);
    cpu::pokew(0, uint16_t(port.vector * 4), handler.off);
    cpu::pokew(0, uint16_t(port.vector * 4 + 2), handler.seg);
    cpu::outb(uint16_t(port.base + 4), 0x08);  // OUT2: the line reaches the PIC
    // No byte is sent in this test: the holding register is already empty, so enabling the
    // interrupt is enough to raise it.
    cpu::outb(uint16_t(port.base + 1), 0x02);  // transmit holding register empty
    // Reading the mask first leaves the other lines as they were.
    cpu::outb(0x21, uint8_t(cpu::inb(0x21) & port.pic_enable_mask));
    cpu::sti();
    // The limit makes a missing interrupt a failed check instead of an endless loop.
    for (int turn = 0; turn < 1000 && observed.hook_calls == 0; ++turn) cpu::peekb(0, 0);
    return 0;
  });
  EXPECT_EQ(observed.hook_calls, 1);
  EXPECT_EQ(observed.byte & 0x07, 0x02) << "identification said transmitter empty";
}

INSTANTIATE_TEST_SUITE_P(Ports, PcMachineSerialIrq,
                         testing::Values(PortCase{"Com1", 0x3F8, 0x0C, 0xEF},
                                         PortCase{"Com2", 0x2F8, 0x0B, 0xF7}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountingHost : HostHooks {
  int services = 0;
  int64_t longest_timeout_ns = 0;
  void service(int64_t timeout_ns, LineWait*, int) override {
    ++services;
    longest_timeout_ns = std::max(longest_timeout_ns, timeout_ns);
  }
};

TEST_F(PcMachineTest, HostIsServicedEveryTenMillisecondsWithoutWaitingOnTheFastClock) {
  CountingHost host;
  MachineConfig config;
  config.clock = ClockMode::fast;
  config.host = &host;
  PcMachine machine(config);
  machine.at(kSecond_ns, [&machine] { machine.power_off(); });
  machine.run([](int, char**) {
    for (;;) ticks();
    return 0;
  });
  // One second in steps of 10 ms gives 100 calls, and the tolerance allows for the ends. The zero
  // timeout below means the host was never asked to wait.
  EXPECT_NEAR(host.services, 100, 2);
  EXPECT_EQ(host.longest_timeout_ns, 0);
}

TEST_F(PcMachineTest, TwoMachinesKeepTheirOwnClockAndScreen) {
  PcMachine first = fast_machine();
  PcMachine second = fast_machine();
  first.at(2 * kSecond_ns, [&first] { first.power_off(); });
  second.at(5 * kSecond_ns, [&second] { second.power_off(); });
  auto write_and_spin = [](int, char** argv) {
    (void)argv;
    cpu::Regs regs;
    regs.ax = 0x0E00 | 'A';
    cpu::int86(0x10, regs);
    for (;;) ticks();
    return 0;
  };
  EXPECT_EQ(first.run(write_and_spin), -1);
  // The second machine runs after the first has stopped, yet ends at 5 s, not 7 s, because its
  // clock starts from its own zero.
  EXPECT_EQ(second.run(write_and_spin), -1);
  EXPECT_NEAR(seconds(first.now_ns()), 2.0, 0.001);
  EXPECT_NEAR(seconds(second.now_ns()), 5.0, 0.001);
  EXPECT_EQ(first.screen().char_at(0, 0), 'A');
  EXPECT_EQ(second.screen().char_at(0, 0), 'A');
  first.screen().set_cell(0, 0, 'Z', 0x07);
  EXPECT_EQ(second.screen().char_at(0, 0), 'A');
}

}  // namespace
}  // namespace platform
