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

int MachineClock::pass_real_call(const std::function<void()>& between_events) {
  const int64_t target_ns =
      std::min(host_ns_since_power_on(), scheduler_.now_ns() + kMostPerRealCall_ns);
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

bool MachineClock::next_event_within_reach(bool awaiting_input) const {
  const int64_t next = scheduler_.next_deadline();
  if (next == INT64_MAX) return false;
  // What the outside world would see (a byte reaching the far end) waits
  // for the host's time: running ahead there would give the far end a
  // character before its time on the wire is over. A byte awaited from a
  // line lands at the virtual time it is read, so running ahead while one
  // is awaited would only make it land late.
  const bool may_run_ahead = !awaiting_input && scheduler_.next_deadline_seen_outside() > next;
  return next - host_ns_since_power_on() <= (may_run_ahead ? kMostAheadOfHost_ns : 0);
}

int64_t MachineClock::ns_until_next_event() const {
  int64_t next = scheduler_.next_deadline();
  if (next == INT64_MAX) return INT64_MAX;
  return std::max<int64_t>(0, next - host_ns_since_power_on());
}

}  // namespace platform
