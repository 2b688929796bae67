// How often a machine in the real clock wakes from its idle sleep while a
// real pty line has bytes for it: a sleep that returns at once because the
// line's descriptor is readable, though the UART cannot take a byte yet,
// burns a core. Each sleep is counted where the machine asks the host for
// it; the bounds are far above what a sound machine needs (at most one
// sleep per character time) and far below a spinning one.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/lines/endpoint_exec.h"
#include "host/run/host_wait.h"
#include "platform/cpu/cpu_api.h"
#include "platform/boards/host_hooks.h"
#include "platform/boards/pc_machine.h"
#include "platform/chips/uart8250.h"

namespace host {
namespace {

constexpr uint16_t kCom1 = 0x3F8, kCom2 = 0x2F8;
constexpr uint16_t kData = 0, kLineControl = 3, kLineStatus = 5;
constexpr int kBytes = 3000;
constexpr int64_t kPatience_ns = 20'000'000'000;

// Sleeps as the real hosts do, and counts the sleeps.
class CountingHost : public platform::HostHooks {
 public:
  void service(int64_t timeout_ns, platform::LineWait* lines, int line_count) override {
    if (timeout_ns <= 0) return;
    ++sleeps;
    wait_for_input(timeout_ns, lines, line_count, -1);
  }
  int sleeps = 0;
};

platform::Machine* running = nullptr;
int received = 0;
int sleeps_before = 0;
CountingHost* counting = nullptr;
uint64_t overruns = 0;

void set_38400(uint16_t base) {
  cpu::outb(base + kLineControl, 0x83);
  cpu::outb(base + kData, 3);
  cpu::outb(base + kData + 1, 0);
  cpu::outb(base + kLineControl, 0x03);
}

// Takes COM1's bytes by polling its line status until all have come.
int receiving_program(int, char**) {
  set_38400(kCom1);
  const int64_t give_up_ns = running->now_ns() + kPatience_ns;
  while (received < kBytes && running->now_ns() < give_up_ns) {
    if (cpu::inb(kCom1 + kLineStatus) & 0x01) {
      cpu::inb(kCom1 + kData);
      if (received++ == 0) sleeps_before = counting->sleeps;
    }
  }
  return 0;
}

// Works on COM2 for half a second of quiet, never reading COM1.
int com2_program(int, char**) {
  set_38400(kCom2);
  const int64_t until_ns = running->now_ns() + 500'000'000;
  while (running->now_ns() < until_ns) cpu::inb(kCom2 + kLineStatus);
  return 0;
}

int run(ExecEndpoint& line, platform::ProgramMain program, CountingHost& host) {
  platform::MachineConfig config;
  config.clock = platform::ClockMode::real;
  config.com[0] = &line;
  config.host = &host;
  platform::PcMachine machine(config);
  running = &machine;
  counting = &host;
  const int code = machine.run(program);
  overruns = machine.uart(0).overruns();
  running = nullptr;
  counting = nullptr;
  return code;
}

TEST(LineWakeups, BytesWaitingOnThePtyCostAtMostASleepEach) {
  ExecEndpoint line(ExecSettings{"head -c 3000 /dev/zero; exec sleep 30", ""});
  CountingHost host;
  received = 0;
  ASSERT_EQ(run(line, receiving_program, host), 0);
  ASSERT_EQ(received, kBytes) << overruns << " overruns";
  const int sleeps = host.sleeps - sleeps_before;
  EXPECT_LT(sleeps, kBytes) << "sleeps while " << kBytes << " bytes came in";
}

TEST(LineWakeups, AnUnreadLineDoesNotKeepAnIdleMachineAwake) {
  ExecEndpoint line(ExecSettings{"printf 'an unread prompt $ '; exec sleep 30", ""});
  CountingHost host;
  ASSERT_EQ(run(line, com2_program, host), 0);
  // The host is serviced every 10 ms: about 50 sleeps in half a second.
  EXPECT_LT(host.sleeps, 500);
}

}  // namespace
}  // namespace host
