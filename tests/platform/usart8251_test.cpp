#include "platform/chips/usart8251.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kData = 0, kControl = 1;
constexpr uint8_t kTxRdy = 0x01, kRxRdy = 0x02, kTxEmpty = 0x04, kOverrun = 0x10, kDsr = 0x80;
constexpr uint64_t kSourceHz = 1'790'400;  // the Sanyo's 8253 input clock
constexpr uint8_t kMode16x8N1 = 0x4E;
constexpr uint8_t kCommandAllOn = 0x37;  // TxEN, DTR, RxE, error reset, RTS

struct RecordingEndpoint : LineEndpoint {
  explicit RecordingEndpoint(const Scheduler& scheduler) : scheduler(scheduler) {}
  void send(uint8_t byte) override {
    sent.push_back(char(byte));
    sent_at_ns.push_back(scheduler.now_ns());
  }
  int receive() override {
    ++looks;
    if (to_say.empty()) return -1;
    int byte = to_say.front();
    to_say.pop_front();
    return byte;
  }
  void set_dtr(bool raised) override { events.push_back(raised ? "dtr+" : "dtr-"); }
  void set_rts(bool raised) override { events.push_back(raised ? "rts+" : "rts-"); }
  void set_break(bool on) override { events.push_back(on ? "break+" : "break-"); }
  void set_speed(uint32_t bps) override { speeds.push_back(bps); }

  const Scheduler& scheduler;
  std::string sent;
  std::vector<int64_t> sent_at_ns;
  std::deque<uint8_t> to_say;
  std::vector<std::string> events;
  std::vector<uint32_t> speeds;
  int looks = 0;  // receive() calls
};

class Usart8251Test : public testing::Test {
 protected:
  Usart8251Test() {
    usart.connect(&line);
    usart.irq = [this](bool high) { irq = high; };
    usart.set_clock(kSourceHz, 12);
  }
  // The program's set-up: three 0x81, internal reset, mode, command.
  void set_up(uint8_t command = kCommandAllOn) {
    for (uint8_t value : {0x81, 0x81, 0x81, 0x40, int(kMode16x8N1), int(command)}) {
      usart.write(kControl, uint8_t(value));
    }
  }
  void run_for(int64_t ns) { scheduler.advance_to(scheduler.now_ns() + ns); }
  uint8_t status() { return usart.read(kControl); }

  Scheduler scheduler;
  Usart8251 usart{scheduler};
  RecordingEndpoint line{scheduler};
  bool irq = false;
};

// Whatever point of its control sequence the chip was left at, the three
// 0x81 writes and the internal reset bring it back to expecting a mode.
TEST_F(Usart8251Test, SetUpSequenceWorksFromAnyPointOfTheControlSequence) {
  struct Case {
    const char* left_at;
    std::vector<uint8_t> earlier_writes;
  };
  const Case cases[] = {
      {"power-on", {}},
      {"expecting a command", {0x4E}},
      {"two sync characters to come", {0x00}},
      {"one sync character to come", {0x80}},
      {"second sync character to come", {0x00, 0x16}},
  };
  for (const Case& c : cases) {
    usart.reset();
    for (uint8_t value : c.earlier_writes) usart.write(kControl, value);
    set_up();
    EXPECT_EQ(usart.mode(), kMode16x8N1) << c.left_at;
    EXPECT_EQ(usart.command(), kCommandAllOn) << c.left_at;
    EXPECT_TRUE(usart.dtr() && usart.rts()) << c.left_at;
  }
}

TEST_F(Usart8251Test, InternalResetDropsTheCommandAndWaitsForAMode) {
  set_up();
  usart.write(kControl, 0x40);
  EXPECT_TRUE(usart.expecting_mode());
  EXPECT_EQ(usart.command(), 0);
  EXPECT_FALSE(usart.dtr());
  usart.write(kControl, 0x37);  // taken as a mode byte now
  EXPECT_EQ(usart.mode(), 0x37);
  EXPECT_FALSE(usart.dtr());
}

// The bit rate is the clock's divided by the divisor and the mode's 16:
// divisor 12 makes 9,325 bit/s, a little slower than 9600.
TEST_F(Usart8251Test, BitRateAndCharacterTimeFollowTheDivisor) {
  struct Case {
    uint32_t divisor;
    uint32_t bits_per_second;
  };
  for (Case c : {Case{12, 9325}, Case{93, 1203}, Case{373, 300}, Case{1017, 110}}) {
    usart.set_clock(kSourceHz, c.divisor);
    set_up();
    EXPECT_EQ(usart.bits_per_second(), c.bits_per_second) << c.divisor;
    EXPECT_EQ(line.speeds.back(), c.bits_per_second) << c.divisor;
  }
  usart.set_clock(kSourceHz, 12);
  line.sent.clear();
  line.sent_at_ns.clear();
  const int64_t start_ns = scheduler.now_ns();
  for (char c : std::string("ab")) {
    while (!(status() & kTxRdy)) run_for(1000);
    usart.write(kData, uint8_t(c));
  }
  run_for(10'000'000);
  ASSERT_EQ(line.sent, "ab");
  // 10 bits of 12 x 16 clocks each, back to back.
  const int64_t character_ns = 10 * 12 * 16 * 1'000'000'000LL / int64_t(kSourceHz);
  EXPECT_NEAR(double(line.sent_at_ns[0] - start_ns), double(character_ns), 1000.0);
  EXPECT_NEAR(double(line.sent_at_ns[1] - start_ns), double(2 * character_ns), 1000.0);
}

// The status bit says the buffer is free; the interrupt pin says so only
// while transmit is enabled.
TEST_F(Usart8251Test, TransmitterReadyInterruptOnlyWhileTransmitIsEnabled) {
  set_up(0x36);  // everything but transmit enable
  EXPECT_EQ(status() & (kTxRdy | kTxEmpty), kTxRdy | kTxEmpty);
  EXPECT_FALSE(irq);
  usart.write(kData, 'x');
  EXPECT_EQ(status() & (kTxRdy | kTxEmpty), 0);
  run_for(5'000'000);
  EXPECT_EQ(line.sent, "");  // waits in the buffer
  usart.write(kControl, 0x37);
  EXPECT_EQ(status() & (kTxRdy | kTxEmpty), kTxRdy);  // moved into the shift register
  EXPECT_TRUE(irq);
  usart.write(kControl, 0x36);
  EXPECT_FALSE(irq);
  run_for(5'000'000);
  EXPECT_EQ(line.sent, "x");  // the character already shifting finishes
  EXPECT_EQ(status() & (kTxRdy | kTxEmpty), kTxRdy | kTxEmpty);
  EXPECT_FALSE(irq);
}

TEST_F(Usart8251Test, ByteNotReadInTimeIsOverrunUntilErrorReset) {
  set_up();
  line.to_say = {'1', '2'};
  usart.poll_line();
  run_for(5'000'000);
  EXPECT_EQ(status() & (kRxRdy | kOverrun | kDsr), kRxRdy | kOverrun | kDsr);
  EXPECT_EQ(usart.overruns(), 1u);
  EXPECT_EQ(usart.read(kData), '2');
  EXPECT_EQ(status() & (kRxRdy | kOverrun), kOverrun);  // reading does not clear it
  usart.write(kControl, 0x37);
  EXPECT_EQ(status() & kOverrun, 0);
}

TEST_F(Usart8251Test, ReceiverReadyRaisesTheInterruptUntilTheByteIsRead) {
  set_up(0x36);
  line.to_say = {'k'};
  usart.poll_line();
  EXPECT_FALSE(irq);
  run_for(2'000'000);
  EXPECT_TRUE(irq);
  EXPECT_EQ(usart.read(kData), 'k');
  EXPECT_FALSE(irq);
}

// Switching the receiver off loses the character coming in; while it is
// off the far end's bytes wait.
TEST_F(Usart8251Test, DisabledReceiverLosesTheCharacterComingInAndTakesNoMore) {
  set_up();
  line.to_say = {'1', '2', '3'};
  usart.poll_line();
  run_for(1'500'000);  // '1' arrived, '2' is coming in
  EXPECT_EQ(usart.read(kData), '1');
  usart.write(kControl, 0x33);  // receive enable off before '2' is complete
  run_for(5'000'000);
  EXPECT_EQ(status() & kRxRdy, 0);
  EXPECT_EQ(line.to_say.size(), 1u);
  usart.write(kControl, 0x37);
  run_for(5'000'000);
  EXPECT_EQ(usart.read(kData), '3');
  EXPECT_EQ(status() & (kRxRdy | kOverrun), 0);
}

// The program's handler writes the command again on every interrupt. A
// look at the line is a read of the host's descriptor, so a receiver that
// is on already looks only when its last byte ends and at the host's turns.
TEST_F(Usart8251Test, RewritingTheCommandWithTheReceiverOnDoesNotAskTheLineAgain) {
  set_up();
  const int looks = line.looks;
  for (int i = 0; i < 100; ++i) usart.write(kControl, kCommandAllOn);
  EXPECT_EQ(line.looks, looks);
  line.to_say = {'a'};
  usart.poll_line();
  run_for(2'000'000);
  EXPECT_EQ(usart.read(kData), 'a');
}

// DTR, RTS and break reach the cable from the command byte; a character on
// the wire while break is on never arrives.
TEST_F(Usart8251Test, CommandBitsDriveDtrRtsAndBreak) {
  set_up();
  usart.write(kData, 'z');
  usart.write(kControl, 0x3F);  // send break while 'z' shifts out
  run_for(5'000'000);
  usart.write(kControl, 0x37);
  usart.write(kControl, 0x15);  // DTR and RTS down
  usart.write(kControl, 0x37);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(line.events, (std::vector<std::string>{"dtr+", "rts+", "break+", "break-", "dtr-",
                                                   "rts-", "dtr+", "rts+"}));
}

}  // namespace
}  // namespace platform
