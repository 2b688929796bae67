#include "platform/chips/pit8253.h"

namespace platform {
namespace {

constexpr int kControlOffset = 3;
constexpr uint8_t kAccessLatch = 0;
constexpr uint8_t kAccessLow = 1;
constexpr uint8_t kAccessHigh = 2;
constexpr uint8_t kAccessLowHigh = 3;
constexpr int64_t kNsPerSecond = 1'000'000'000;

uint32_t effective(uint16_t count) { return count == 0 ? 65536u : count; }

bool periodic(uint8_t mode) { return mode == 2 || mode == 3; }

}  // namespace

// One counter: its programming, and its output's edges on the scheduler.
struct Pit8253::Counter {
  Counter(Scheduler& scheduler, CounterSetup counter_setup, std::function<void(bool)>& out)
      : setup(counter_setup), scheduler(scheduler), output(out), edge_timer(scheduler, [this] { on_edge(); }) {}

  // Programming.
  uint8_t access = kAccessLowHigh;
  uint8_t mode = 3;
  uint16_t count = 0;  // as written; 0 stands for 65,536
  bool write_high_next = false;
  uint8_t low_written = 0;
  bool read_high_next = false;
  bool latched = false;
  uint16_t latch = 0;

  // Counting.
  CounterSetup setup;
  Scheduler& scheduler;
  std::function<void(bool)>& output;
  Timer edge_timer;
  bool output_high = true;
  bool counting = false;
  uint32_t period_counts = 65536;   // the count in use for the current period
  int64_t origin_ns = 0;            // time of input count 0
  int64_t period_start_counts = 0;  // the current period began at this count
  int64_t next_edge_counts = 0;

  void reset() {
    edge_timer.cancel();
    access = kAccessLowHigh;
    mode = setup.mode;
    count = setup.count;
    write_high_next = false;
    low_written = 0;
    read_high_next = false;
    latched = false;
    latch = 0;
    output_high = true;
    counting = false;
    period_counts = 65536;
    origin_ns = 0;
    period_start_counts = 0;
    next_edge_counts = 0;
    if (setup.running) start();
  }

  // A control word stops the counter until its new count is written.
  void stop() {
    edge_timer.cancel();
    counting = false;
    set_output(mode != 0);
  }

  int64_t counts_to_ns(int64_t counts) const { return origin_ns + counts * kNsPerSecond / setup.input_hz; }
  int64_t counts_since_origin() const {
    return (scheduler.now_ns() - origin_ns) * setup.input_hz / kNsPerSecond;
  }

  // The count as it counts down through a period, one per input clock (mode
  // 3's double-speed count is not modelled: it serves nobody here).
  uint16_t current_count() const {
    if (!counting) return count;
    int64_t remaining = int64_t(period_counts) - (counts_since_origin() - period_start_counts);
    return uint16_t(remaining < 0 ? 0 : remaining);
  }

  // Mode 3: high for the first half of the period (the longer one when the
  // count is odd), low for the second. Mode 2: low for the last count only.
  int64_t high_counts() const {
    if (mode == 2) return period_counts - 1;
    return (int64_t(period_counts) + 1) / 2;
  }
  int64_t low_counts() const { return int64_t(period_counts) - high_counts(); }
  // Counts below 2 have no low phase; treat them as 2.
  uint32_t period_of_count() const { return count == 1 ? 2 : effective(count); }

  void start() {
    counting = true;
    origin_ns = scheduler.now_ns();
    period_start_counts = 0;
    period_counts = period_of_count();
    if (periodic(mode)) {
      set_output(true);
      next_edge_counts = high_counts();
    } else if (mode == 0) {
      set_output(false);
      next_edge_counts = period_counts;
    } else {
      counting = false;  // other modes need a gate input no machine here drives
      return;
    }
    arm_next_edge();
  }

  void on_edge() {
    if (!periodic(mode)) {  // mode 0: terminal count, output stays high
      set_output(true);
      counting = false;
      return;
    }
    if (output_high) {
      set_output(false);
      next_edge_counts += low_counts();
    } else {
      // A new period; a count written during the last one applies now. The
      // origin moves by whole seconds so that counts stay small and exact.
      period_start_counts = next_edge_counts;
      while (period_start_counts >= setup.input_hz) {
        period_start_counts -= setup.input_hz;
        origin_ns += kNsPerSecond;
      }
      period_counts = period_of_count();
      set_output(true);
      next_edge_counts = period_start_counts + high_counts();
    }
    arm_next_edge();
  }

  // Nobody listens to an unwired output: its edges need no events.
  void arm_next_edge() {
    if (output) edge_timer.arm(counts_to_ns(next_edge_counts));
  }

  void set_output(bool high) {
    if (high == output_high) return;
    output_high = high;
    if (output) output(high);
  }
};

std::array<Pit8253::CounterSetup, Pit8253::kCounters> Pit8253::pc_setup() {
  return {CounterSetup{kInputHz, true, 3, 0}, CounterSetup{}, CounterSetup{}};
}

Pit8253::Pit8253(Scheduler& scheduler, std::array<CounterSetup, kCounters> setup) {
  for (int i = 0; i < kCounters; ++i) {
    counters_[i] = std::make_unique<Counter>(scheduler, setup[i], output[i]);
  }
}

Pit8253::~Pit8253() = default;

void Pit8253::reset() {
  for (auto& counter : counters_) counter->reset();
}

uint32_t Pit8253::reload(int counter) const { return effective(counters_[counter]->count); }
uint8_t Pit8253::mode(int counter) const { return counters_[counter]->mode; }
int64_t Pit8253::input_hz(int counter) const { return counters_[counter]->setup.input_hz; }

// --- register access ----------------------------------------------------------

void Pit8253::write(int offset, uint8_t value) {
  if (offset == kControlOffset) {
    write_control(value);
  } else if (offset >= 0 && offset < kCounters) {
    write_count(offset, value);
  }
}

uint8_t Pit8253::read(int offset) {
  if (offset >= 0 && offset < kCounters) return read_count(offset);
  return 0xFF;  // the control word cannot be read back on the 8253
}

void Pit8253::write_control(uint8_t value) {
  int index = value >> 6;
  if (index >= kCounters) return;  // read-back exists only on the 8254
  Counter& counter = *counters_[index];
  uint8_t access = (value >> 4) & 3;
  if (access == kAccessLatch) {
    if (!counter.latched) counter.latch = counter.current_count();
    counter.latched = true;
    counter.read_high_next = false;
    return;
  }
  counter.access = access;
  counter.mode = uint8_t((value >> 1) & 7);
  if (counter.mode >= 6) counter.mode = uint8_t(counter.mode - 4);  // 6, 7 are 2, 3
  counter.write_high_next = false;
  counter.read_high_next = false;
  counter.latched = false;
  counter.stop();
}

void Pit8253::write_count(int index, uint8_t value) {
  Counter& counter = *counters_[index];
  switch (counter.access) {
    case kAccessLow:
      counter.count = value;
      break;
    case kAccessHigh:
      counter.count = uint16_t(value << 8);
      break;
    default:
      if (!counter.write_high_next) {
        counter.low_written = value;
        counter.write_high_next = true;
        return;
      }
      counter.write_high_next = false;
      counter.count = uint16_t(counter.low_written | (value << 8));
      break;
  }
  // A new count for a running periodic counter takes effect at the end of
  // the current period; otherwise the counter starts with it now.
  if (!(counter.counting && periodic(counter.mode))) counter.start();
  if (count_loaded) count_loaded(index);
}

uint8_t Pit8253::read_count(int index) {
  Counter& counter = *counters_[index];
  uint16_t value = counter.latched ? counter.latch : counter.current_count();
  bool high = counter.access == kAccessHigh;
  if (counter.access == kAccessLowHigh) {
    high = counter.read_high_next;
    counter.read_high_next = !high;
  }
  bool whole_value_read = counter.access != kAccessLowHigh || high;
  if (whole_value_read) counter.latched = false;
  return high ? uint8_t(value >> 8) : uint8_t(value);
}

}  // namespace platform
