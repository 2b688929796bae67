#include "platform/cpu/machine_clock.h"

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

int MachineClock::pass_call(const std::function<void()>& between_events) {
  if (advancing_) return 0;
  const int64_t now_ns = scheduler_.now_ns();
  const int64_t target_ns = mode_ == ClockMode::fast
                                ? now_ns + kFastCallCost_ns
                                : std::min(host_ns_since_power_on(), now_ns + kMostPerRealCall_ns);
  return advance_event_by_event(target_ns, between_events);
}

int MachineClock::advance_event_by_event(int64_t target_ns,
                                         const std::function<void()>& between_events) {
  advancing_ = true;
  int fired = 0;
  try {
    for (int64_t next = scheduler_.next_deadline(); next <= target_ns; next = scheduler_.next_deadline()) {
      fired += scheduler_.advance_to(next);
      between_events();
    }
    scheduler_.advance_to(target_ns);
  } catch (...) {
    advancing_ = false;
    throw;
  }
  advancing_ = false;
  return fired;
}

int MachineClock::catch_up_after_sleep(const std::function<void()>& between_events) {
  if (advancing_) return 0;
  const int64_t target_ns = std::min(host_ns_since_power_on(), scheduler_.next_deadline());
  if (target_ns <= scheduler_.now_ns()) return 0;
  return advance_event_by_event(target_ns, between_events);
}

int MachineClock::jump_to_next_event() {
  int64_t next = scheduler_.next_deadline();
  if (next == INT64_MAX) return 0;
  return scheduler_.advance_to(std::max(next, scheduler_.now_ns()));
}

bool MachineClock::next_event_within_reach() const {
  const int64_t next = scheduler_.next_deadline();
  return next != INT64_MAX && next - host_ns_since_power_on() <= kMostAheadOfHost_ns;
}

int64_t MachineClock::ns_until_next_event() const {
  int64_t next = scheduler_.next_deadline();
  if (next == INT64_MAX) return INT64_MAX;
  return std::max<int64_t>(0, next - host_ns_since_power_on());
}

}  // namespace platform
