#include "platform/devices/pit8253.h"

namespace platform {
namespace {

constexpr int kControlOffset = 3;
constexpr uint8_t kAccessLatch = 0;
constexpr uint8_t kAccessLow = 1;
constexpr uint8_t kAccessHigh = 2;
constexpr int64_t kNsPerSecond = 1'000'000'000;

uint32_t effective(uint16_t count) { return count == 0 ? 65536u : count; }

bool periodic(uint8_t mode) { return mode == 2 || mode == 3; }

}  // namespace

Pit8253::Pit8253(Scheduler& scheduler)
    : scheduler_(scheduler), edge_timer_(scheduler, [this] { on_edge(); }) {}

void Pit8253::reset() {
  for (Counter& counter : counters_) counter = Counter{};
  edge_timer_.cancel();
  output_high_ = true;
  counting_ = false;
  period_counts_ = 65536;
  origin_ns_ = 0;
  period_start_counts_ = 0;
  next_edge_counts_ = 0;
  start_counter0();
}

uint32_t Pit8253::reload(int counter) const { return effective(counters_[counter].count); }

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
  Counter& counter = counters_[index];
  uint8_t access = (value >> 4) & 3;
  if (access == kAccessLatch) {
    if (!counter.latched) counter.latch = current_count(index);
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
  if (index != 0) return;
  // A control word stops counter 0 until its new count is written.
  edge_timer_.cancel();
  counting_ = false;
  set_output(counter.mode != 0);
}

void Pit8253::write_count(int index, uint8_t value) {
  Counter& counter = counters_[index];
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
  if (index == 0 && !(counting_ && periodic(counter.mode))) start_counter0();
}

uint8_t Pit8253::read_count(int index) {
  Counter& counter = counters_[index];
  uint16_t value = counter.latched ? counter.latch : current_count(index);
  bool high = counter.access == kAccessHigh;
  if (counter.access == 3) {
    high = counter.read_high_next;
    counter.read_high_next = !high;
  }
  bool whole_value_read = counter.access != 3 || high;
  if (whole_value_read) counter.latched = false;
  return high ? uint8_t(value >> 8) : uint8_t(value);
}

// The count as it counts down through a period, one per input clock (mode
// 3's double-speed count is not modelled: it serves nobody here).
uint16_t Pit8253::current_count(int index) const {
  if (index != 0 || !counting_) return counters_[index].count;
  int64_t elapsed = counts_since_origin() - period_start_counts_;
  int64_t remaining = int64_t(period_counts_) - elapsed;
  if (remaining < 0) remaining = 0;
  return uint16_t(remaining);
}

// --- counter 0's output ---------------------------------------------------------

int64_t Pit8253::counts_to_ns(int64_t counts) const {
  return origin_ns_ + counts * kNsPerSecond / kInputHz;
}

int64_t Pit8253::counts_since_origin() const {
  return (scheduler_.now_ns() - origin_ns_) * kInputHz / kNsPerSecond;
}

// Mode 3: high for the first half of the period (the longer one when the
// count is odd), low for the second. Mode 2: low for the last count only.
int64_t Pit8253::high_counts() const {
  if (counters_[0].mode == 2) return period_counts_ - 1;
  return (int64_t(period_counts_) + 1) / 2;
}

int64_t Pit8253::low_counts() const { return int64_t(period_counts_) - high_counts(); }

void Pit8253::start_counter0() {
  Counter& counter = counters_[0];
  counting_ = true;
  origin_ns_ = scheduler_.now_ns();
  period_start_counts_ = 0;
  // Counts below 2 have no low phase; treat them as 2.
  period_counts_ = counter.count == 1 ? 2 : effective(counter.count);
  if (periodic(counter.mode)) {
    set_output(true);
    next_edge_counts_ = high_counts();
  } else if (counter.mode == 0) {
    set_output(false);
    next_edge_counts_ = period_counts_;
  } else {
    counting_ = false;  // other modes need a gate input the PC does not drive
    return;
  }
  arm_next_edge();
}

void Pit8253::on_edge() {
  if (!periodic(counters_[0].mode)) {  // mode 0: terminal count, output stays high
    set_output(true);
    counting_ = false;
    return;
  }
  if (output_high_) {
    set_output(false);
    next_edge_counts_ += low_counts();
  } else {
    // A new period; a count written during the last one applies now. The
    // origin moves by whole seconds so that counts stay small and exact.
    period_start_counts_ = next_edge_counts_;
    while (period_start_counts_ >= kInputHz) {
      period_start_counts_ -= kInputHz;
      origin_ns_ += kNsPerSecond;
    }
    period_counts_ = counters_[0].count == 1 ? 2 : effective(counters_[0].count);
    set_output(true);
    next_edge_counts_ = period_start_counts_ + high_counts();
  }
  arm_next_edge();
}

void Pit8253::arm_next_edge() { edge_timer_.arm(counts_to_ns(next_edge_counts_)); }

void Pit8253::set_output(bool high) {
  if (high == output_high_) return;
  output_high_ = high;
  if (out0) out0(high);
}

}  // namespace platform
