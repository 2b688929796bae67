// How virtual time moves around interrupts: calls made with interrupts
// disabled (inside a handler, or a guarded section) take no time, so device
// events cannot pile up where no handler can take them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cpu/cpu_api.h"
#include "platform/cables/line_endpoint.h"
#include "platform/boards/pc_machine.h"
#include "platform/chips/uart8250.h"

namespace platform {
namespace {

struct Elapsed {
  int64_t with_interrupts_off_ns = -1;
  int64_t with_interrupts_on_ns = -1;
} elapsed;

PcMachine* running = nullptr;

constexpr uint16_t kScratchRegister = 0x3FF;

// Busy work: each write changes the register, so the program never idles.
void busy(int calls) {
  for (int i = 0; i < calls; ++i) cpu::outb(kScratchRegister, uint8_t(i));
}

int program(int, char**) {
  cpu::cli();
  int64_t from = running->now_ns();
  busy(10'000);
  elapsed.with_interrupts_off_ns = running->now_ns() - from;
  cpu::sti();
  from = running->now_ns();
  busy(10'000);
  elapsed.with_interrupts_on_ns = running->now_ns() - from;
  return 0;
}

struct Waited {
  int64_t ns = -1;
  uint8_t status = 0;
} waited;

// Polls the UART with interrupts disabled until a byte from the far end
// has arrived, twice: the machine idles there, and time passes for it
// until the second byte lands, a character time after the first.
int polling_program(int, char**) {
  cpu::cli();
  cpu::outb(0x3FB, 0x83);  // divisor 12: 9600 bit/s
  cpu::outb(0x3F8, 12);
  cpu::outb(0x3F9, 0);
  cpu::outb(0x3FB, 0x03);
  while (!(cpu::inb(0x3FD) & 0x01)) {
  }
  cpu::inb(0x3F8);
  const int64_t from = running->now_ns();
  while (!((waited.status = cpu::inb(0x3FD)) & 0x01)) {
  }
  waited.ns = running->now_ns() - from;
  return 0;
}

class TwoByteFarEnd : public LineEndpoint {
 public:
  void send(uint8_t) override {}
  int receive() override { return sent_ < 2 ? "xy"[sent_++] : -1; }

 private:
  int sent_ = 0;
};

// Sends three bytes back to back at 9600 bit/s, polling the line status
// for the holding register between them.
int sending_program(int, char**) {
  cpu::outb(0x3FB, 0x83);  // divisor 12: 9600 bit/s
  cpu::outb(0x3F8, 12);
  cpu::outb(0x3F9, 0);
  cpu::outb(0x3FB, 0x03);
  for (uint8_t byte : {'a', 'b', 'c'}) {
    while (!(cpu::inb(0x3FD) & 0x20)) {
    }
    cpu::outb(0x3F8, byte);
  }
  while (!(cpu::inb(0x3FD) & 0x40)) {
  }
  return 0;
}

// What the far end heard when, on the machine's clock and on the host's.
struct TimedFarEnd : LineEndpoint {
  void send(uint8_t) override {
    heard.push_back({running->now_ns(), running->host_ns_since_power_on()});
  }
  int receive() override { return -1; }
  struct When {
    int64_t virtual_ns, host_ns;
  };
  std::vector<When> heard;
};

// The real clock may run a little ahead of the host's while the program
// waits, but never to a byte reaching the far end: that would hear it
// before its character time on the wire is over.
TEST(MachineClock, TheFarEndHearsNoByteBeforeItsTimeOnTheHostsClock) {
  TimedFarEnd far_end;
  MachineConfig config;
  config.clock = ClockMode::real;
  config.com[0] = &far_end;
  PcMachine machine(config);
  running = &machine;
  ASSERT_EQ(machine.run(sending_program), 0);
  running = nullptr;
  ASSERT_EQ(far_end.heard.size(), 3u);
  for (size_t k = 0; k < far_end.heard.size(); ++k) {
    EXPECT_GE(far_end.heard[k].host_ns, far_end.heard[k].virtual_ns) << "byte " << k;
    if (k > 0) {
      EXPECT_NEAR(far_end.heard[k].virtual_ns - far_end.heard[k - 1].virtual_ns, 1'041'667, 1) << k;
    }
  }
}

TEST(MachineClock, CallsWithInterruptsOffTakeNoTime) {
  MachineConfig config;
  config.clock = ClockMode::fast;
  PcMachine machine(config);
  running = &machine;
  ASSERT_EQ(machine.run(program), 0);
  running = nullptr;
  EXPECT_EQ(elapsed.with_interrupts_off_ns, 0);
  EXPECT_GT(elapsed.with_interrupts_on_ns, 0);
}

TEST(MachineClock, AProgramPollingWithInterruptsOffStillSeesTimePass) {
  for (ClockMode mode : {ClockMode::fast, ClockMode::real}) {
    TwoByteFarEnd far_end;
    MachineConfig config;
    config.clock = mode;
    config.com[0] = &far_end;
    PcMachine machine(config);
    running = &machine;
    machine.uart(0).poll_line();
    waited = {};
    ASSERT_EQ(machine.run(polling_program), 0);
    running = nullptr;
    EXPECT_EQ(waited.status & 0x01, 0x01);
    // A character takes 1.04 ms at 9600 bit/s; the first may have been seen
    // a little after it landed, as the clock caught up with the host.
    EXPECT_GE(waited.ns, 800'000);
  }
}

}  // namespace
}  // namespace platform
