#include "platform/chips/sio7201.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/recording_endpoint.h"

namespace platform {
namespace {

constexpr int kDataA = 0, kDataB = 1, kControlA = 2, kControlB = 3;
constexpr int64_t kBaudInputHz = 1'228'800;
constexpr uint8_t kVector = 0x14;
// The vector with status affects vector: its low three bits give way to the cause.
constexpr uint8_t kVectorBase = kVector & 0xF8;

// Register lists as a driver writes them: pairs of register number and
// value to one channel's control address.
using RegisterList = std::vector<std::pair<uint8_t, uint8_t>>;
const RegisterList kActive = {{0, 0x18}, {1, 0x1F}, {2, 0x14}, {3, 0xC1}, {4, 0x44}, {5, 0xEA}};
const RegisterList kQuiet = {{0, 0x18}, {1, 0x04}, {2, 0x14}, {3, 0xC0}, {4, 0x44}, {5, 0x60}};

class Sio7201Test : public testing::Test {
 protected:
  Sio7201Test() {
    sio.irq = [this](bool high) { irq_changes.push_back(high); };
    for (int i = 0; i < 2; ++i) {
      sio.channel(i).connect(&line[i]);
      sio.channel(i).set_clock(kBaudInputHz, 8);  // 9600 bit/s at ×16
    }
  }

  void program(int control, const RegisterList& list) {
    for (auto [number, value] : list) {
      sio.write(control, number);
      sio.write(control, value);
    }
  }
  uint8_t read_register(int control, uint8_t number) {
    sio.write(control, number);
    return sio.read(control);
  }
  // The interrupt cause, as a handler reads it from channel B.
  uint8_t cause() { return read_register(kControlB, 2); }
  void end_of_interrupt() { sio.write(kControlA, 0x38); }
  void run_for(int64_t ns) { scheduler.advance_to(scheduler.now_ns() + ns); }
  bool irq_high() const { return !irq_changes.empty() && irq_changes.back(); }
  int rising_edges() const {
    int edges = 0;
    for (bool level : irq_changes) edges += level;
    return edges;
  }

  Scheduler scheduler;
  Sio7201 sio{scheduler};
  RecordingEndpoint line[2] = {RecordingEndpoint{scheduler}, RecordingEndpoint{scheduler}};
  std::vector<bool> irq_changes;
};

// 10 bits (start, 8 data, stop) at ×16 of input / count.
int64_t character_ns(int count, int k = 1) {
  return (int64_t(k) * 10 * 16 * count * 1'000'000'000 + kBaudInputHz - 1) / kBaudInputHz;
}

TEST_F(Sio7201Test, RegisterFiveRaisesAndDropsDtrRtsAndBreakOnTheLine) {
  program(kControlA, kActive);
  EXPECT_EQ(sio.channel(0).write_register(5), 0xEA);
  EXPECT_TRUE(sio.channel(0).dtr());
  EXPECT_TRUE(sio.channel(0).rts());
  program(kControlA, {{5, 0x7A}});  // break on, DTR off, RTS kept
  EXPECT_EQ(line[0].events, (std::vector<std::string>{"dtr+", "rts+", "dtr-", "break+"}));
  program(kControlA, {{0, 0x18}});  // channel reset
  EXPECT_FALSE(sio.channel(0).rts());
  EXPECT_FALSE(sio.channel(0).in_break());
  EXPECT_TRUE(line[1].events.empty()) << "channel B was never touched";
}

TEST_F(Sio7201Test, CharactersTakeTheTimeTheCounterGivesWithoutDrift) {
  program(kControlA, kActive);
  sio.channel(0).set_clock(kBaudInputHz, 65);  // what a driver calls 1200
  EXPECT_EQ(line[0].speeds.back(), 1182u) << "count 65 at ×16 is a little off 1200";
  for (char c : std::string("ABC")) {
    while (!(read_register(kControlA, 0) & 0x04)) run_for(1000);  // transmit buffer empty
    sio.write(kDataA, uint8_t(c));
  }
  run_for(character_ns(65, 3));
  ASSERT_EQ(line[0].sent_text(), "ABC");
  EXPECT_EQ(line[0].sent[0].at_ns, character_ns(65, 1));
  EXPECT_EQ(line[0].sent[2].at_ns, character_ns(65, 3));
}

TEST_F(Sio7201Test, TransmitInterruptComesWhenTheBufferEmptiesAndIsServedOnce) {
  program(kControlA, kActive);
  program(kControlB, kQuiet);
  EXPECT_FALSE(irq_high()) << "an empty buffer after reset is not an interrupt";
  sio.write(kDataA, 'x');  // straight into the shift register: the buffer is empty again
  EXPECT_TRUE(irq_high());
  EXPECT_EQ(cause(), kVectorBase | 4) << "channel A transmit";
  EXPECT_FALSE(irq_high()) << "reading the cause acknowledges";
  sio.write(kControlA, 0x28);  // reset pending transmit interrupt
  end_of_interrupt();
  EXPECT_FALSE(irq_high());
  EXPECT_EQ(cause(), kVectorBase | 3) << "nothing pending";
}

TEST_F(Sio7201Test, ReceivedCharacterInterruptsUntilReadAndSecondCauseGetsItsOwnEdge) {
  program(kControlA, kActive);
  program(kControlB, kQuiet);
  sio.write(kDataA, 'x');
  run_for(character_ns(8));  // 'x' has left: the transmit cause is up
  line[0].to_say = {'h', 'i'};
  sio.channel(0).poll_line();  // 'h' has crossed the wire already: it lands now
  EXPECT_EQ(read_register(kControlA, 0) & 0x01, 0x01);
  const int edges_before = rising_edges();
  EXPECT_EQ(cause(), kVectorBase | 6) << "channel A's receiver ranks first";
  EXPECT_EQ(sio.read(kDataA), 'h');
  end_of_interrupt();
  EXPECT_EQ(rising_edges(), edges_before + 1) << "the transmit cause is still pending";
  EXPECT_EQ(cause(), kVectorBase | 4);
  sio.write(kControlA, 0x28);
  end_of_interrupt();
  run_for(character_ns(8));
  EXPECT_EQ(cause(), kVectorBase | 6);
  EXPECT_EQ(sio.read(kDataA), 'i');
}

// A byte the host delivered late (its sender or this machine was kept from
// running) keeps its run's pace: the next one, already waiting, follows at
// its place in the run, but never sooner than half a character. A byte too
// late for that, or one after this end has sent something (an answer),
// starts a run of its own.
TEST_F(Sio7201Test, ALateByteKeepsItsRunsPace) {
  const int64_t c = character_ns(8);
  const int64_t run_of_two = character_ns(8, 2);
  struct Case {
    const char* name;
    int64_t late_ns;
    bool answered;
    int64_t third_lands_ns;  // after the second landed
  };
  const Case cases[] = {
      {"SlightlyLate", 300'000, false, run_of_two - (c + 300'000)},
      {"LateByMoreThanHalfACharacter", 800'000, false, c / 2},
      {"TooLate", 6'000'000, false, c},
      {"AfterAnAnswer", 300'000, true, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    scheduler.reset();
    sio.reset();
    program(kControlA, kActive);
    line[0].sent.clear();
    line[0].to_say = {'1'};
    sio.channel(0).poll_line();
    EXPECT_EQ(sio.read(kDataA), '1');
    if (k.answered) sio.write(kDataA, 'a');
    scheduler.advance_to(c + k.late_ns);
    ASSERT_EQ(line[0].sent.size(), k.answered ? 1u : 0u);
    line[0].to_say = {'2', '3'};
    sio.channel(0).poll_line();
    EXPECT_EQ(sio.read(kDataA), '2');
    const int64_t second_ns = scheduler.now_ns();
    scheduler.advance_to(second_ns + k.third_lands_ns - 1);
    EXPECT_EQ(read_register(kControlA, 0) & 0x01, 0);
    scheduler.advance_to(second_ns + k.third_lands_ns);
    EXPECT_EQ(read_register(kControlA, 0) & 0x01, 0x01);
    EXPECT_EQ(sio.read(kDataA), '3');
  }
  EXPECT_EQ(sio.channel(0).overruns(), 0u);
}

TEST_F(Sio7201Test, ChannelBCausesAreTheLowFour) {
  program(kControlA, kQuiet);
  program(kControlB, kActive);
  line[1].to_say = {'b'};
  sio.channel(1).poll_line();
  run_for(character_ns(8));
  EXPECT_EQ(cause(), kVectorBase | 2);
  EXPECT_EQ(sio.read(kDataB), 'b');
}

TEST_F(Sio7201Test, FourthUnreadCharacterIsAnOverrunUntilErrorReset) {
  program(kControlA, kActive);
  program(kControlB, kQuiet);
  line[0].to_say = {'1', '2', '3', '4'};
  sio.channel(0).poll_line();
  run_for(character_ns(8, 4));
  EXPECT_EQ(cause(), kVectorBase | 7) << "special receive condition";
  EXPECT_EQ(read_register(kControlA, 1) & 0x20, 0x20);
  sio.write(kControlA, 0x30);  // error reset
  end_of_interrupt();
  EXPECT_EQ(cause(), kVectorBase | 6);
  std::string read;
  for (int i = 0; i < 3; ++i) read.push_back(char(sio.read(kDataA)));
  EXPECT_EQ(read, "124") << "the newest character takes the last place";
  EXPECT_EQ(sio.channel(0).overruns(), 1u);
}

TEST_F(Sio7201Test, CharacterOnTheWireDuringBreakNeverArrives) {
  program(kControlA, kActive);
  sio.write(kDataA, 'A');
  program(kControlA, {{5, 0xFA}});  // break while 'A' is on the wire
  run_for(character_ns(8, 2));
  program(kControlA, {{5, 0xEA}});
  sio.write(kDataA, 'B');
  run_for(character_ns(8));
  EXPECT_EQ(line[0].sent_text(), "B");
}

TEST_F(Sio7201Test, WithoutStatusAffectsVectorTheVectorReadsAsWritten) {
  program(kControlA, {{0, 0x18}, {1, 0x1B}, {3, 0xC1}, {4, 0x44}, {5, 0xEA}});
  program(kControlB, {{0, 0x18}, {2, 0x14}});
  sio.write(kDataA, 'x');
  EXPECT_EQ(cause(), kVector);
}

TEST_F(Sio7201Test, ReceiverOffLosesWhatComesDownTheLine) {
  program(kControlA, kQuiet);
  line[0].to_say = {'z'};
  sio.channel(0).poll_line();
  run_for(character_ns(8, 2));
  EXPECT_EQ(read_register(kControlA, 0) & 0x01, 0);
  EXPECT_TRUE(line[0].to_say.empty());
}

}  // namespace
}  // namespace platform
