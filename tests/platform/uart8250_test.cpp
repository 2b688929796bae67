#include "platform/chips/uart8250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/recording_endpoint.h"

namespace platform {
namespace {

constexpr int kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScratch = 7;
constexpr uint8_t kDr = 0x01, kOe = 0x02, kThre = 0x20, kTemt = 0x40;

// Exact end of the k-th (1-based) of a run of back-to-back characters of
// `half_bits` half bit-times at `divisor`: never drifts from the line rate.
int64_t run_end_ns(int k, int half_bits, int divisor) {
  const int64_t half_ticks = int64_t(k) * half_bits * divisor;
  return (half_ticks * 1'000'000'000 + 230'399) / 230'400;
}

class Uart8250Test : public testing::Test {
 protected:
  Uart8250Test() {
    uart.connect(&line);
    uart.irq = [this](bool high) { irq_changes.push_back(high); };
  }

  void set_divisor(uint16_t divisor, uint8_t line_control = 0x03) {
    uart.write(kLcr, 0x80);
    uart.write(kData, uint8_t(divisor));
    uart.write(kIer, uint8_t(divisor >> 8));
    uart.write(kLcr, line_control);
  }
  void run_for(int64_t ns) { scheduler.advance_to(scheduler.now_ns() + ns); }
  bool irq_high() const { return !irq_changes.empty() && irq_changes.back(); }

  Scheduler scheduler;
  Uart8250 uart{scheduler};
  RecordingEndpoint line{scheduler};
  std::vector<bool> irq_changes;
};

TEST_F(Uart8250Test, PowerOnState) {
  EXPECT_EQ(uart.read(kIer), 0x00);
  EXPECT_EQ(uart.read(kIir), 0x01);
  EXPECT_EQ(uart.read(kLcr), 0x00);
  EXPECT_EQ(uart.read(kMcr), 0x00);
  EXPECT_EQ(uart.read(kLsr), kThre | kTemt);
  EXPECT_EQ(uart.read(kMsr), 0xB0);
  EXPECT_EQ(uart.divisor(), 0);
  EXPECT_EQ(uart.bits_per_second(), 0u);
  EXPECT_FALSE(uart.dtr());
  EXPECT_FALSE(uart.in_break());
  EXPECT_TRUE(uart.transmitter_empty());
}

TEST_F(Uart8250Test, ResetRestoresPowerOnAndDropsTheOutputs) {
  set_divisor(12);
  uart.write(kMcr, 0x0B);
  uart.write(kIer, 0x0F);
  uart.write(kScratch, 0x5A);
  uart.write(kData, 'x');
  line.events.clear();
  uart.reset();
  EXPECT_EQ(line.events, (std::vector<std::string>{"dtr-", "rts-"}));
  EXPECT_EQ(uart.divisor(), 0);
  EXPECT_EQ(uart.interrupt_enable(), 0);
  EXPECT_EQ(uart.modem_control(), 0);
  EXPECT_EQ(uart.read(kScratch), 0);
  EXPECT_EQ(uart.read(kLsr), kThre | kTemt);
  run_for(10'000'000'000);
  EXPECT_TRUE(line.sent.empty()) << "the byte in flight died with the power";
}

TEST_F(Uart8250Test, DivisorLatchSetsRateAndTellsTheEndpointOncePerChange) {
  struct Case {
    uint16_t divisor;
    uint32_t bps;
  };
  const Case cases[] = {{1, 115200}, {384, 300}, {3, 38400}, {3, 38400}, {12, 9600}, {0xFFFF, 1}};
  std::vector<uint32_t> expected_speeds;
  for (const Case& c : cases) {
    uart.write(kIer, 0x05);
    set_divisor(c.divisor);
    EXPECT_EQ(uart.divisor(), c.divisor);
    EXPECT_EQ(uart.bits_per_second(), c.bps);
    EXPECT_EQ(uart.read(kIer), 0x05) << "the latch high byte is not the enable register";
    uart.write(kLcr, 0x83);
    EXPECT_EQ(uart.read(kData), uint8_t(c.divisor));
    EXPECT_EQ(uart.read(kIer), uint8_t(c.divisor >> 8));
    uart.write(kLcr, 0x03);
    if (expected_speeds.empty() || expected_speeds.back() != c.bps) expected_speeds.push_back(c.bps);
  }
  // Changing 384 to 3 passes through 259 between the two byte writes; only
  // whole changes reach the endpoint, when the latch closes.
  EXPECT_EQ(line.speeds, expected_speeds);
  EXPECT_TRUE(line.sent.empty()) << "latch writes are not data";
}

// Bytes fed to the holding register whenever it is empty leave back to back,
// each exactly one character time after the last, with no drift over a run.
struct TimingCase {
  const char* name;
  uint16_t divisor;
  uint8_t line_control;
  int half_bits;  // per character
  uint8_t mask;   // the data bits the word length keeps
};

class Uart8250Timing : public Uart8250Test, public testing::WithParamInterface<TimingCase> {};

TEST_P(Uart8250Timing, BackToBackCharactersAreExactlyOneCharacterTimeApart) {
  const TimingCase& c = GetParam();
  set_divisor(c.divisor, c.line_control);
  const int64_t start_ns = 1000;
  scheduler.advance_to(start_ns);
  constexpr int kBytes = 40;
  int written = 0;
  while (line.sent.size() < kBytes) {
    while (written < kBytes && (uart.read(kLsr) & kThre)) uart.write(kData, uint8_t(0xC0 + written++));
    ASSERT_NE(scheduler.next_deadline(), INT64_MAX);
    scheduler.advance_to(scheduler.next_deadline());
  }
  for (int k = 0; k < kBytes; ++k) {
    EXPECT_EQ(line.sent[k].at_ns, start_ns + run_end_ns(k + 1, c.half_bits, c.divisor)) << k;
    EXPECT_EQ(line.sent[k].byte, uint8_t((0xC0 + k) & c.mask)) << k;
  }
  EXPECT_EQ(uart.read(kLsr), kThre | kTemt);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, Uart8250Timing,
    testing::Values(TimingCase{"At300_8N1", 384, 0x03, 20, 0xFF},
                    TimingCase{"At38400_8N1", 3, 0x03, 20, 0xFF},
                    TimingCase{"At115200_8N1", 1, 0x03, 20, 0xFF},
                    TimingCase{"At9600_7N1", 12, 0x02, 18, 0x7F},
                    TimingCase{"At9600_8E2", 12, 0x1F, 24, 0xFF},
                    TimingCase{"At1200_5N1_5", 96, 0x04, 15, 0x1F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Uart8250Test, HoldingAndShiftRegistersReportedInLineStatus) {
  set_divisor(12);
  const int64_t char_ns = run_end_ns(1, 20, 12);
  uart.write(kData, 'a');  // straight into the idle shift register
  EXPECT_EQ(uart.read(kLsr), kThre);
  uart.write(kData, 'b');  // waits in the holding register
  EXPECT_EQ(uart.read(kLsr), 0);
  EXPECT_FALSE(uart.transmitter_empty());
  scheduler.advance_to(char_ns - 1);
  EXPECT_TRUE(line.sent.empty());
  scheduler.advance_to(char_ns);
  EXPECT_EQ(line.sent_text(), "a");
  EXPECT_EQ(uart.read(kLsr), kThre);
  scheduler.advance_to(run_end_ns(2, 20, 12));
  EXPECT_EQ(line.sent_text(), "ab");
  EXPECT_EQ(uart.read(kLsr), kThre | kTemt);
  EXPECT_TRUE(uart.transmitter_empty());
}

TEST_F(Uart8250Test, EveryEnableWriteRaisesTransmitterEmptyWhileHoldingIsEmpty) {
  set_divisor(12);
  uart.write(kMcr, 0x08);
  uart.write(kIer, 0x03);
  EXPECT_TRUE(irq_high());
  EXPECT_EQ(uart.read(kIir), 0x02);
  EXPECT_FALSE(irq_high()) << "reporting it acknowledged it";
  EXPECT_EQ(uart.read(kIir), 0x01);
  uart.write(kIer, 0x03);  // the same value again
  EXPECT_TRUE(irq_high());
  EXPECT_EQ(uart.read(kIir), 0x02);

  // With the holding register full the write raises nothing; writing the
  // holding register itself acknowledges a pending one.
  uart.write(kData, 'a');
  uart.write(kData, 'b');
  EXPECT_EQ(uart.read(kIir), 0x01);
  uart.write(kIer, 0x03);
  EXPECT_EQ(uart.read(kIir), 0x01);
  EXPECT_FALSE(irq_high());
  // When 'a' is done, 'b' moves on and the holding register is empty again.
  scheduler.advance_to(run_end_ns(1, 20, 12));
  EXPECT_TRUE(irq_high());
  uart.write(kData, 'c');
  EXPECT_FALSE(irq_high());
}

// Every condition pending at once (received data via loop-back, so the
// receiver overruns), reported highest first and each cleared by its cause.
TEST_F(Uart8250Test, IdentificationReportsInPriorityOrderAndEachCauseClearsIt) {
  set_divisor(1);
  uart.write(kMcr, 0x10);  // loop-back: the modem inputs all fall...
  uart.write(kMcr, 0x1F);  // ...and rise again with DTR, RTS, OUT1, OUT2
  uart.write(kData, 'p');
  uart.write(kData, 'q');
  run_for(1'000'000);
  ASSERT_EQ(uart.overruns(), 1u);
  uart.write(kIer, 0x0F);
  EXPECT_TRUE(line.sent.empty()) << "loop-back keeps bytes off the cable";

  struct Step {
    uint8_t expected_iir;
    int clearing_read;  // register whose read ends the condition
  };
  const Step steps[] = {{0x06, kLsr}, {0x04, kData}, {0x02, kIir}, {0x00, kMsr}, {0x01, -1}};
  for (const Step& step : steps) {
    ASSERT_EQ(uart.read(kIir), step.expected_iir);
    if (step.clearing_read == kIir) continue;  // that read was the acknowledge
    if (step.clearing_read >= 0) uart.read(step.clearing_read);
  }

  // The last looped byte won; modem status follows the modem control bits.
  uart.write(kMcr, 0x10);
  EXPECT_EQ(uart.read(kMsr), 0x0F) << "all four inputs fell: DCTS, DDSR, TERI, DDCD";
  uart.write(kMcr, 0x13);
  EXPECT_EQ(uart.read(kMsr), 0x30 | 0x03);
  EXPECT_EQ(uart.read(kMsr), 0x30) << "deltas clear when read";
}

TEST_F(Uart8250Test, LoopBackDeliversToTheReceiverWithTheLastByteWinning) {
  set_divisor(1);
  uart.write(kMcr, 0x10);
  uart.write(kData, 'p');
  uart.write(kData, 'q');
  run_for(1'000'000);
  EXPECT_EQ(uart.read(kLsr) & (kDr | kOe), kDr | kOe);
  EXPECT_EQ(uart.read(kData), 'q');
  EXPECT_EQ(uart.read(kLsr) & (kDr | kOe), 0);
}

TEST_F(Uart8250Test, DisabledConditionsAreNotReported) {
  line.to_say = {'z'};
  set_divisor(1);
  uart.write(kIer, 0x02);
  EXPECT_EQ(uart.read(kIir), 0x02);
  uart.poll_line();
  run_for(1'000'000);
  ASSERT_TRUE(uart.read(kLsr) & kDr);
  EXPECT_EQ(uart.read(kIir), 0x01) << "received data is pending but not enabled";
  uart.write(kIer, 0x01);
  EXPECT_EQ(uart.read(kIir), 0x04);
}

TEST_F(Uart8250Test, Out2GatesTheInterruptOutput) {
  set_divisor(12);
  uart.write(kIer, 0x02);  // transmitter empty: pending at once
  EXPECT_TRUE(irq_changes.empty()) << "OUT2 off: the line stays low";
  uart.write(kMcr, 0x08);
  EXPECT_EQ(irq_changes, (std::vector<bool>{true}));
  uart.read(kLsr);
  uart.write(kScratch, 1);
  EXPECT_EQ(irq_changes, (std::vector<bool>{true})) << "driven only on change";
  uart.write(kMcr, 0x00);
  EXPECT_EQ(irq_changes, (std::vector<bool>{true, false}));
  uart.write(kMcr, 0x18);  // loop-back holds OUT2 inactive
  EXPECT_FALSE(irq_high());
  EXPECT_FALSE(uart.out2());
  uart.write(kMcr, 0x08);
  EXPECT_TRUE(irq_high());
  EXPECT_EQ(uart.read(kIir), 0x02);
  EXPECT_FALSE(irq_high());
}

// A byte from the far end has crossed the wire already: the first lands at
// once and each next one a character time after the last; one not read
// before the next lands is lost and counted.
TEST_F(Uart8250Test, ReceiverTimingAndOverrun) {
  struct Case {
    const char* name;
    bool read_each;
    std::string expected_reads;
    uint64_t overruns;
  };
  const Case cases[] = {{"ReadInTime", true, "ABC", 0}, {"NeverRead", false, "C", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler.reset();
    uart.reset();
    set_divisor(384);
    line.to_say = {'A', 'B', 'C'};
    uart.poll_line();
    std::string reads;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        scheduler.advance_to(run_end_ns(k, 20, 384) - 1);
        EXPECT_EQ(uart.read(kLsr) & kDr, c.read_each ? 0 : kDr) << k;
        scheduler.advance_to(run_end_ns(k, 20, 384));
      }
      if (c.read_each) {
        ASSERT_EQ(uart.read(kLsr), kDr | kThre | kTemt) << k;
        reads.push_back(char(uart.read(kData)));
      }
    }
    if (!c.read_each) {
      EXPECT_EQ(uart.read(kLsr), kDr | kOe | kThre | kTemt);
      EXPECT_EQ(uart.read(kLsr), kDr | kThre | kTemt) << "reading line status clears OE";
      reads.push_back(char(uart.read(kData)));
    }
    EXPECT_EQ(reads, c.expected_reads);
    EXPECT_EQ(uart.overruns(), c.overruns);
    EXPECT_FALSE(uart.read(kLsr) & kDr);
  }
}

TEST_F(Uart8250Test, ReceiveRaisesReceivedDataUntilTheBufferIsRead) {
  set_divisor(12);
  uart.write(kMcr, 0x08);
  uart.write(kIer, 0x01);
  line.to_say = {'x'};
  uart.poll_line();
  EXPECT_TRUE(irq_high());
  EXPECT_EQ(uart.read(kIir), 0x04);
  EXPECT_TRUE(irq_high()) << "identification does not acknowledge received data";
  EXPECT_EQ(uart.read(kData), 'x');
  EXPECT_FALSE(irq_high());
}

// The first byte after a quiet spell lands the moment the endpoint has it;
// the next one, already waiting, a character time later, however often the
// machine polls the line in between; and the receiver says when it would
// take a byte, so that the machine need not wake for one before.
TEST_F(Uart8250Test, FirstByteLandsAtOnceAndTheNextOneCharacterTimeLater) {
  set_divisor(12);
  scheduler.advance_to(500);
  EXPECT_TRUE(uart.ready_to_receive());
  uart.poll_line();
  EXPECT_TRUE(uart.ready_to_receive()) << "nothing came: the receiver stays free";
  line.to_say = {'1', '2'};
  uart.poll_line();
  EXPECT_EQ(uart.read(kLsr) & kDr, kDr);
  EXPECT_EQ(uart.read(kData), '1');
  EXPECT_FALSE(uart.ready_to_receive());
  for (int64_t t = 600; t < 500 + run_end_ns(1, 20, 12); t += 100'000) {
    scheduler.advance_to(t);
    uart.poll_line();
    ASSERT_EQ(uart.read(kLsr) & kDr, 0) << "at " << t << ": the receiver rests for the character's time";
  }
  scheduler.advance_to(500 + run_end_ns(1, 20, 12));
  EXPECT_EQ(uart.read(kLsr) & kDr, kDr);
  EXPECT_EQ(uart.read(kData), '2');
  EXPECT_FALSE(uart.ready_to_receive());
  scheduler.advance_to(500 + run_end_ns(2, 20, 12));
  EXPECT_TRUE(uart.ready_to_receive()) << "the line ran dry";
  EXPECT_EQ(uart.overruns(), 0u);
}

// A byte the host delivered late (its sender or this machine was kept from
// running) keeps its run's pace: the next one, already waiting, follows at
// its place in the run, but never sooner than half a character. A byte too
// late for that, or one after this end has sent something (an answer),
// starts a run of its own.
TEST_F(Uart8250Test, ALateByteKeepsItsRunsPace) {
  const int64_t c = run_end_ns(1, 20, 12);  // 9600 bit/s
  struct Case {
    const char* name;
    int64_t late_ns;
    bool answered;
    int64_t third_lands_ns;  // after the second landed
  };
  const Case cases[] = {
      {"SlightlyLate", 300'000, false, c - 300'000},
      {"LateByMoreThanHalfACharacter", 800'000, false, c / 2},
      {"TooLate", 6'000'000, false, c},
      {"AfterAnAnswer", 300'000, true, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    scheduler.reset();
    uart.reset();
    set_divisor(12);
    line.to_say = {'1'};
    uart.poll_line();
    EXPECT_EQ(uart.read(kData), '1');
    if (k.answered) uart.write(kData, 'a');
    scheduler.advance_to(c + k.late_ns);
    ASSERT_EQ(line.sent.size(), k.answered ? 1u : 0u);
    line.to_say = {'2', '3'};
    uart.poll_line();
    EXPECT_EQ(uart.read(kData), '2');
    const int64_t second_ns = scheduler.now_ns();
    scheduler.advance_to(second_ns + k.third_lands_ns - 1);
    EXPECT_EQ(uart.read(kLsr) & kDr, 0);
    scheduler.advance_to(second_ns + k.third_lands_ns);
    EXPECT_EQ(uart.read(kLsr) & kDr, kDr);
    EXPECT_EQ(uart.read(kData), '3');
  }
  EXPECT_EQ(uart.overruns(), 0u);
}

// The receiver's rest follows the baud clock: a byte that came at the
// power-on rate does not hold the next back for that slow character time
// once the program sets its speed, and a slower rate does not stretch a
// rest already begun.
TEST_F(Uart8250Test, ANewRateCutsTheRestAfterTheLastByte) {
  uart.write(kLcr, 0x03);  // 8N1 at the power-on divisor 0: a character takes 5.7 s
  line.to_say = {'1', '2', '3'};
  uart.poll_line();
  EXPECT_EQ(uart.read(kData), '1');
  scheduler.advance_to(1000);
  set_divisor(12);
  scheduler.advance_to(1000 + run_end_ns(1, 20, 12));
  EXPECT_EQ(uart.read(kLsr) & kDr, kDr);
  EXPECT_EQ(uart.read(kData), '2');
  const int64_t second_ns = scheduler.now_ns();
  set_divisor(384);
  scheduler.advance_to(second_ns + run_end_ns(1, 20, 12));
  EXPECT_EQ(uart.read(kLsr) & kDr, kDr);
  EXPECT_EQ(uart.read(kData), '3');
  EXPECT_EQ(uart.overruns(), 0u);
}

TEST_F(Uart8250Test, BreakHoldsTheLineAndSwallowsCharactersOnTheWire) {
  set_divisor(12);
  uart.write(kData, 'A');
  uart.write(kData, 'B');
  scheduler.advance_to(run_end_ns(1, 20, 12) + 100);  // 'A' done, 'B' on the wire
  uart.write(kLcr, 0x43);
  uart.write(kLcr, 0x43);
  EXPECT_TRUE(uart.in_break());
  uart.write(kData, 'C');  // follows 'B' onto the spacing line
  scheduler.advance_to(run_end_ns(2, 20, 12) + run_end_ns(1, 20, 12) / 2);
  uart.write(kLcr, 0x03);  // break ends with 'C' half sent
  run_for(run_end_ns(3, 20, 12));
  EXPECT_EQ(uart.read(kLsr), kThre | kTemt);
  uart.write(kData, 'D');
  run_for(run_end_ns(1, 20, 12));
  EXPECT_EQ(line.sent_text(), "AD");
  EXPECT_EQ(line.events, (std::vector<std::string>{"break+", "break-"}));
  EXPECT_EQ(line.sent_before_break, (std::vector<size_t>{1, 1}));
}

TEST_F(Uart8250Test, ModemControlOutputsReachTheEndpointOnChangeOnly) {
  struct Step {
    uint8_t mcr;
    std::vector<std::string> events;
    bool dtr, rts;
  };
  const Step steps[] = {
      {0x0B, {"dtr+", "rts+"}, true, true},  // the driver's raise
      {0x0B, {}, true, true},
      {0x08, {"dtr-", "rts-"}, false, false},  // the driver's drop: OUT2 only
      {0x01, {"dtr+"}, true, false},
      {0x03, {"rts+"}, true, true},
      {0x13, {"dtr-", "rts-"}, false, false},  // loop-back: outputs inactive
      {0x03, {"dtr+", "rts+"}, true, true},
      {0x00, {"dtr-", "rts-"}, false, false},
  };
  for (const Step& step : steps) {
    line.events.clear();
    uart.write(kMcr, step.mcr);
    EXPECT_EQ(line.events, step.events) << int(step.mcr);
    EXPECT_EQ(uart.dtr(), step.dtr);
    EXPECT_EQ(uart.rts(), step.rts);
    EXPECT_EQ(uart.read(kMcr), step.mcr);
  }
}

// The PC build's driver, run by hand against the model: its queues, its
// interrupt handler (run at the next "platform call" after a rising edge,
// as an edge-triggered 8259 would deliver it) and its main-thread calls.
class PcDriver {
 public:
  PcDriver(Uart8250& uart, Scheduler& scheduler) : uart_(uart), scheduler_(scheduler) {
    uart_.irq = [this](bool high) {
      if (high) requested_ = true;
    };
  }

  // A platform call with interrupts on: a latched request runs the handler.
  void window() {
    while (requested_ && !in_service_) {
      requested_ = false;
      in_service_ = true;
      handler();
      in_service_ = false;
    }
  }
  // The main thread spins; the clock moves to the next event (or on by a
  // millisecond when nothing is due).
  void idle() {
    scheduler_.advance_to(std::min(scheduler_.next_deadline(), scheduler_.now_ns() + 1'000'000));
    uart_.poll_line();
    window();
  }
  void out(int offset, uint8_t value) {
    uart_.write(offset, value);
    window();
  }

  void com_open() {
    set_divisor(1);
    uart_.write(kData, 0x00);
    scheduler_.advance_to(scheduler_.now_ns() + 10'000'000);  // the busy-wait
    uart_.write(kLcr, 0x03);
    uart_.write(kIer, 0x01);
    tx_idle = 1;
    shadow_ = 3;
    uart_.write(kMcr, 0x0B);
    for (int i = 0; i < 4; ++i) uart_.read(kData);
    uart_.read(kLsr);
    uart_.read(kMsr);
    window();
  }
  void set_divisor(uint16_t divisor) {
    uart_.write(kLcr, 0x83);
    uart_.write(kData, uint8_t(divisor));
    uart_.write(kIer, uint8_t(divisor >> 8));
    uart_.write(kLcr, 0x03);
    window();
  }
  void com_tx(uint8_t byte) {
    while (tx_in_ == tx_out_) {
      out(kIer, 0x03);
      if (tx_in_ == tx_out_) idle();
    }
    tx_[tx_in_] = byte;
    tx_in_ = (tx_in_ + 1) % kTxSlots;
    out(kIer, 0x03);
  }
  void com_break_on() {
    com_tx(0x00);
    while (tx_idle != 1) idle();
    out(kLcr, 0x43);
  }
  void com_close() {
    uart_.write(kIer, 0x00);
    uart_.write(kMcr, shadow_);
  }
  bool com_rx_ready() const { return (rx_out_ + 1) % kRxSlots != rx_in_; }
  uint8_t com_rx() {
    while (!com_rx_ready()) idle();
    rx_out_ = (rx_out_ + 1) % kRxSlots;
    return rx_[rx_out_];
  }

  int tx_idle = 0;
  int handler_runs = 0;

 private:
  static constexpr int kRxSlots = 200, kTxSlots = 134;

  void handler() {
    ++handler_runs;
    for (;;) {
      const uint8_t id = uart_.read(kIir);
      if (id == 4) {
        receive_step();
      } else if (id == 2) {
        transmit_step();
      } else {
        break;  // end of interrupt to the 8259
      }
    }
  }
  void receive_step() {
    while (uart_.read(kLsr) & kDr) {
      const uint8_t byte = uart_.read(kData);
      if (rx_in_ != rx_out_) {
        rx_[rx_in_] = byte;
        rx_in_ = (rx_in_ + 1) % kRxSlots;
      }
    }
  }
  void transmit_step() {
    while (uart_.read(kLsr) & kThre) {
      tx_idle = 0;
      const int next = (tx_out_ + 1) % kTxSlots;
      if (next == tx_in_) {
        uart_.write(kIer, 0x01);
        tx_idle = 1;
        return;
      }
      tx_out_ = next;
      uart_.write(kData, tx_[tx_out_]);
    }
  }

  Uart8250& uart_;
  Scheduler& scheduler_;
  bool requested_ = false;
  bool in_service_ = false;
  uint8_t rx_[kRxSlots] = {};
  int rx_in_ = 1, rx_out_ = 0;
  uint8_t tx_[kTxSlots] = {};
  int tx_in_ = 1, tx_out_ = 0;
  uint8_t shadow_ = 0;
};

TEST_F(Uart8250Test, DriverSendsAQueueBackToBackWhileReceiving) {
  PcDriver driver(uart, scheduler);
  driver.com_open();
  ASSERT_EQ(line.sent_text(), std::string(1, '\0')) << "com_open's flush byte";
  driver.set_divisor(12);
  EXPECT_EQ(line.speeds, (std::vector<uint32_t>{115200, 9600}));
  EXPECT_TRUE(uart.dtr());

  std::string incoming;
  for (int i = 0; i < 150; ++i) incoming.push_back(char('a' + i % 26));
  line.to_say.assign(incoming.begin(), incoming.end());
  uart.poll_line();

  std::string outgoing;
  for (int i = 0; i < 300; ++i) outgoing.push_back(char(i));  // more than the queue holds
  const int64_t first_start_ns = scheduler.now_ns();
  for (char c : outgoing) driver.com_tx(uint8_t(c));
  while (!uart.transmitter_empty() || driver.tx_idle != 1) driver.idle();

  ASSERT_EQ(line.sent.size(), 1 + outgoing.size());
  EXPECT_EQ(line.sent_text().substr(1), outgoing);
  for (size_t k = 1; k < line.sent.size(); ++k) {
    ASSERT_EQ(line.sent[k].at_ns, first_start_ns + run_end_ns(int(k), 20, 12))
        << "byte " << k << ": the handler kept the transmitter busy";
  }

  std::string received;
  while (driver.com_rx_ready()) received.push_back(char(driver.com_rx()));
  while (received.size() < incoming.size()) received.push_back(char(driver.com_rx()));
  EXPECT_EQ(received, incoming);
  EXPECT_EQ(uart.overruns(), 0u);

  driver.com_close();
  EXPECT_FALSE(uart.out2());
  EXPECT_TRUE(uart.dtr()) << "close leaves DTR as the shadow says";
  EXPECT_EQ(uart.interrupt_enable(), 0);
}

TEST_F(Uart8250Test, DriverBreakSendsWhatIsQueuedFirst) {
  PcDriver driver(uart, scheduler);
  driver.com_open();
  driver.set_divisor(12);
  line.sent.clear();
  for (char c : std::string("hello")) driver.com_tx(uint8_t(c));
  driver.com_break_on();
  EXPECT_TRUE(uart.in_break());
  driver.com_tx('x');
  for (int i = 0; i < 20; ++i) driver.idle();
  driver.out(kLcr, 0x03);
  // The flush NUL was on the wire as the break began: it merges into the
  // break at the far end, which sees "hello" and then the held line.
  EXPECT_EQ(line.sent_before_break, (std::vector<size_t>{5, 5}));
  EXPECT_EQ(line.sent_text(), "hello");
  EXPECT_EQ(line.events.back(), "break-");
}

}  // namespace
}  // namespace platform
