// How virtual time moves for a machine, in either clock mode.
//
// real: the virtual clock is the host's monotonic clock since power-on;
//   each platform call brings the scheduler up to it. An idle program is
//   put to sleep (by the machine) until the next event.
// fast: each platform call costs kFastCallCost_ns of virtual time, so that
//   a busy loop still sees time pass; an idle program jumps straight to the
//   next event.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/pc_machine.h"
#include "platform/scheduler.h"

namespace platform {

class MachineClock {
 public:
  static constexpr int64_t kFastCallCost_ns = 1'000;

  explicit MachineClock(Scheduler& scheduler) : scheduler_(scheduler) {}

  // Power-on: virtual time 0 is now.
  void reset(ClockMode mode);
  ClockMode mode() const { return mode_; }

  // Time passes for one platform call. Returns the number of events fired.
  int pass_call();
  // Fast clock: straight to the next event. Returns the number fired.
  int jump_to_next_event();
  // Real clock: how long the machine may sleep before the next event.
  int64_t ns_until_next_event() const;

 private:
  int64_t host_ns_since_power_on() const;

  Scheduler& scheduler_;
  ClockMode mode_ = ClockMode::real;
  std::chrono::steady_clock::time_point power_on_{};
};

}  // namespace platform
