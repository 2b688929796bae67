// How virtual time moves for a machine, in either clock mode.
//
// real: the virtual clock is the host's monotonic clock since power-on;
//   each platform call brings the scheduler up to it. An idle program is
//   put to sleep (by the machine) until the next event, unless that event
//   is due within kMostAheadOfHost_ns: then virtual time goes straight to
//   it and runs that little ahead of the host's, which catches up before
//   the clock moves again. A line delivering a character every few hundred
//   microseconds then costs one sleep for several characters, not one each.
//   It never runs ahead to an event seen outside the machine (a byte
//   reaching the far end of a cable), nor while a line's device awaits a
//   byte from the far end: the machine sleeps until the event is due, or
//   the byte comes.
// fast: each platform call costs kFastCallCost_ns of virtual time, so that
//   a busy loop still sees time pass; an idle program jumps straight to the
//   next event.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/boards/machine.h"
#include "platform/cpu/scheduler.h"

namespace platform {

class MachineClock {
 public:
  static constexpr int64_t kFastCallCost_ns = 1'000;
  // Real clock: the most one platform call moves virtual time. When the
  // host kept the process from running for a while, virtual time catches up
  // over many calls instead of in one leap, so the program gets its turns
  // between the device events of the gap (a real CPU never stops), and its
  // small serial queue does not overflow.
  static constexpr int64_t kMostPerRealCall_ns = 100'000;
  // Real clock: how far virtual time may run ahead of the host's.
  static constexpr int64_t kMostAheadOfHost_ns = 2'000'000;

  explicit MachineClock(Scheduler& scheduler) : scheduler_(scheduler) {}

  // Power-on: virtual time 0 is now.
  void reset(ClockMode mode);
  ClockMode mode() const { return mode_; }

  // Time passes for one platform call. Events fire one deadline at a time,
  // with `between_events` run after each (the machine delivers interrupts
  // there), so that a program whose calls came late, because the host was
  // busy, still sees each device event in turn rather than a burst of them
  // (a UART would overrun). Calls made from inside `between_events` (an
  // interrupt handler's) take no time. Returns the number of events fired.
  int pass_call(const std::function<void()>& between_events) {
    if (advancing_) return 0;
    if (mode_ == ClockMode::fast) {
      // Most calls fire nothing: the clock just moves on.
      const int64_t target_ns = scheduler_.now_ns() + kFastCallCost_ns;
      if (scheduler_.next_deadline() > target_ns) {
        scheduler_.advance_to(target_ns);
        return 0;
      }
      return advance_event_by_event(target_ns, between_events);
    }
    return pass_real_call(between_events);
  }
  // Fast clock: straight to the next event. Returns the number fired.
  int jump_to_next_event();
  // Real clock, after the machine slept for its next event: straight to the
  // host's time, or to that event if the host is past it. Nothing was due
  // in between, so no device event is crowded (what an oversleep passed
  // over comes with later calls). Returns the number fired.
  int catch_up_after_sleep(const std::function<void()>& between_events);
  // Real clock: how long the machine may sleep before the next event.
  int64_t ns_until_next_event() const;
  // Real clock: whether the next event is due so soon that the machine
  // takes it at once (jump_to_next_event) instead of sleeping for it. Only
  // what is already due when an event seen outside is next or when
  // `awaiting_input` (a line's device would take a byte now).
  bool next_event_within_reach(bool awaiting_input) const;
  int64_t host_ns_since_power_on() const;

 private:
  int advance_event_by_event(int64_t target_ns, const std::function<void()>& between_events);
  int pass_real_call(const std::function<void()>& between_events);

  Scheduler& scheduler_;
  ClockMode mode_ = ClockMode::real;
  std::chrono::steady_clock::time_point power_on_{};
  bool advancing_ = false;
};

}  // namespace platform
