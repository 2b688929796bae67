#include "platform/chips/pit8253.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cpu/scheduler.h"

namespace platform {
namespace {

constexpr int kCounter0 = 0, kControl = 3;
constexpr int64_t kMinute_ns = 60'000'000'000;

// A timer on its own clock, recording the times of counter 0's rising edges.
struct TimerBench {
  Scheduler scheduler;
  Pit8253 pit{scheduler};
  std::vector<int64_t> rises_ns;

  TimerBench() {
    pit.output[0] = [this](bool high) {
      if (high) rises_ns.push_back(scheduler.now_ns());
    };
    pit.reset();
  }

  void program_counter0(uint8_t control, uint16_t count) {
    pit.write(kControl, control);
    pit.write(kCounter0, uint8_t(count));
    pit.write(kCounter0, uint8_t(count >> 8));
  }
};

// The time of input clock count `counts` after a start at 0.
int64_t counts_ns(int64_t counts) { return counts * 1'000'000'000 / Pit8253::kInputHz; }
// The time of the k-th edge of a periodic counter started at 0.
int64_t edge_ns(int64_t k, int64_t count) { return counts_ns(k * count); }

TEST(Pit8253, PowerOnTicksEighteenPointTwoTimesASecondWithoutDrift) {
  TimerBench bench;
  bench.scheduler.advance_to(kMinute_ns);
  ASSERT_EQ(bench.rises_ns.size(), 1092u);  // 60 s x 1,193,182 / 65,536 = 1092.4
  for (size_t k = 1; k <= bench.rises_ns.size(); ++k) {
    ASSERT_EQ(bench.rises_ns[k - 1], edge_ns(k, 65536)) << "edge " << k;
  }
  EXPECT_EQ(bench.rises_ns[0], 54'925'401);
}

TEST(Pit8253, OneHourStaysOnTheExactEdgeTimes) {
  TimerBench bench;
  bench.scheduler.advance_to(60 * kMinute_ns);
  ASSERT_EQ(bench.rises_ns.size(), 65543u);  // 3600 x 1,193,182 / 65,536 = 65543.9
  EXPECT_EQ(bench.rises_ns.back(), edge_ns(65543, 65536));
}

struct RateCase {
  const char* name;
  uint8_t control;
  uint16_t count;
  size_t rises_per_minute;
};

class Pit8253Rate : public testing::TestWithParam<RateCase> {};

TEST_P(Pit8253Rate, ReprogrammedCounter0TicksAtTheNewRate) {
  const RateCase& c = GetParam();
  TimerBench bench;
  bench.program_counter0(c.control, c.count);
  bench.scheduler.advance_to(kMinute_ns);
  EXPECT_EQ(bench.rises_ns.size(), c.rises_per_minute);
  EXPECT_EQ(bench.rises_ns.back(), edge_ns(int64_t(c.rises_per_minute), c.count ? c.count : 65536));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Pit8253Rate,
    testing::Values(RateCase{"Mode3Count0", 0x36, 0, 1092},
                    RateCase{"Mode3HundredHz", 0x36, 11932, 5999},
                    RateCase{"Mode3OddCount", 0x36, 1193, 60009},
                    RateCase{"Mode2HundredHz", 0x34, 11932, 5999}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pit8253, ControlWordStopsCounter0UntilTheCountIsComplete) {
  TimerBench bench;
  bench.pit.write(kControl, 0x36);
  bench.pit.write(kCounter0, 0x9C);  // low byte only so far
  bench.scheduler.advance_to(kMinute_ns);
  EXPECT_TRUE(bench.rises_ns.empty());
  bench.pit.write(kCounter0, 0x2E);  // 11932 from now on
  bench.scheduler.advance_to(kMinute_ns + 1'000'000'000);
  EXPECT_EQ(bench.rises_ns.size(), 99u);  // 1 s at 99.998 Hz
  EXPECT_EQ(bench.rises_ns[0], kMinute_ns + edge_ns(1, 11932));
}

TEST(Pit8253, LowByteOnlyAccessLoadsACountBelow256) {
  TimerBench bench;
  bench.pit.write(kControl, 0x16);  // counter 0, low byte only, mode 3
  bench.pit.write(kCounter0, 200);
  EXPECT_EQ(bench.pit.reload(0), 200u);
  bench.scheduler.advance_to(edge_ns(10, 200));
  EXPECT_EQ(bench.rises_ns.size(), 10u);
}

TEST(Pit8253, NewCountOnARunningCounterAppliesFromTheNextPeriod) {
  TimerBench bench;
  bench.scheduler.advance_to(edge_ns(1, 65536) + 1000);
  bench.pit.write(kCounter0, uint8_t(11932));  // access is still low then high
  bench.pit.write(kCounter0, uint8_t(11932 >> 8));
  bench.scheduler.advance_to(counts_ns(2 * 65536 + 11932));
  ASSERT_EQ(bench.rises_ns.size(), 3u);
  EXPECT_EQ(bench.rises_ns[1], edge_ns(2, 65536));  // the period under way ends as it began
  EXPECT_EQ(bench.rises_ns[2], counts_ns(2 * 65536 + 11932));
}

TEST(Pit8253, LatchedCountHoldsUntilBothBytesAreRead) {
  TimerBench bench;
  bench.scheduler.advance_to(counts_ns(1000) + 1);  // 1000 input counts into the first period
  bench.pit.write(kControl, 0x00);                  // latch counter 0
  bench.scheduler.advance_to(counts_ns(30000) + 1);
  uint16_t low = bench.pit.read(kCounter0);
  uint16_t high = bench.pit.read(kCounter0);
  EXPECT_EQ(uint16_t(low | high << 8), 65536 - 1000);
  low = bench.pit.read(kCounter0);
  high = bench.pit.read(kCounter0);
  EXPECT_EQ(uint16_t(low | high << 8), 65536 - 30000) << "unlatched: counting again";
}

// A machine that clocks counter 2 from 100 kHz and uses it as its tick: the
// counter runs at its own clock's rate, and every complete count written
// is announced (counters 0 and 1 may be baud clocks).
TEST(Pit8253, CounterOnItsOwnClockTicksAtThatClocksRateAndAnnouncesItsCounts) {
  Scheduler scheduler;
  auto setup = Pit8253::pc_setup();
  setup[2] = Pit8253::CounterSetup{100'000, true, 2, 50000};
  Pit8253 pit{scheduler, setup};
  std::vector<int64_t> rises_ns;
  std::vector<int> loaded;
  pit.output[2] = [&](bool high) {
    if (high) rises_ns.push_back(scheduler.now_ns());
  };
  pit.count_loaded = [&](int counter) { loaded.push_back(counter); };
  pit.reset();
  scheduler.advance_to(1'000'000'000);
  EXPECT_EQ(rises_ns.size(), 2u) << "count 50000 at 100 kHz: two ticks a second";
  pit.write(kControl, 0xB4);  // counter 2, low then high, mode 2
  pit.write(2, uint8_t(1000));
  EXPECT_TRUE(loaded.empty()) << "half a count is not a count";
  pit.write(2, uint8_t(1000 >> 8));
  EXPECT_EQ(loaded, std::vector<int>{2});
  rises_ns.clear();
  scheduler.advance_to(2'000'000'000);
  ASSERT_EQ(rises_ns.size(), 100u);
  EXPECT_EQ(rises_ns[1] - rises_ns[0], 10'000'000);
  EXPECT_EQ(pit.input_hz(2), 100'000);
  EXPECT_EQ(pit.input_hz(0), Pit8253::kInputHz);
}

}  // namespace
}  // namespace platform
