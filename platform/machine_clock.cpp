/*
 * Moves the scheduler's virtual time forward, by a fixed cost or up to the host's clock depending
 * on the mode, and tells how far off the next event is.
 */
#include "platform/machine_clock.h"

#include <algorithm>
#include <climits>

namespace platform {

void MachineClock::reset(ClockMode mode) {
  mode_ = mode;
  power_on_ = std::chrono::steady_clock::now();
}

int64_t MachineClock::host_ns_since_power_on() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              power_on_)
      .count();
}

int MachineClock::pass_call() {
  if (mode_ == ClockMode::fast) return scheduler_.advance_to(scheduler_.now_ns() + kFastCallCost_ns);
  return scheduler_.advance_to(host_ns_since_power_on());
}

int MachineClock::jump_to_next_event() {
  int64_t next = scheduler_.next_deadline();
  // INT64_MAX as the deadline means that nothing is scheduled.
  if (next == INT64_MAX) return 0;
  // An overdue deadline must not turn virtual time back.
  return scheduler_.advance_to(std::max(next, scheduler_.now_ns()));
}

int64_t MachineClock::ns_until_next_event() const {
  int64_t next = scheduler_.next_deadline();
  if (next == INT64_MAX) return INT64_MAX;
  return std::max<int64_t>(0, next - host_ns_since_power_on());
}

}  // namespace platform
