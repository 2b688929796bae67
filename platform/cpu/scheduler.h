// The virtual clock's queue of timed events. Time is integer nanoseconds
// since power-on. A device arms a Timer with an absolute deadline; the
// machine advances the scheduler and due timers fire in deadline order.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Timer;

class Scheduler {
 public:
  int64_t now_ns() const { return now_ns_; }

  // Fires, in deadline order, every timer due at or before `t_ns`, then
  // sets the clock to `t_ns`. While a timer's action runs, now_ns() is that
  // timer's deadline, so chains of device events keep exact spacing.
  // Returns the number of timers fired.
  int advance_to(int64_t t_ns) {
    if (next_deadline() > t_ns) {  // the usual case: nothing due yet
      if (t_ns > now_ns_) now_ns_ = t_ns;
      return 0;
    }
    return fire_until(t_ns);
  }

  // The earliest armed deadline, or INT64_MAX when nothing is armed.
  int64_t next_deadline() const {
    return queue_.empty() ? INT64_MAX : queue_.back().deadline_ns;
  }
  // The same among the timers seen outside the machine.
  int64_t next_deadline_seen_outside() const;

  // Back to time 0 with nothing armed (the timers stay valid, disarmed).
  void reset();

 private:
  friend class Timer;
  struct Entry {
    int64_t deadline_ns;
    uint64_t sequence;  // arming order breaks ties between equal deadlines
    Timer* timer;
    bool operator<(const Entry& other) const {
      return deadline_ns != other.deadline_ns ? deadline_ns < other.deadline_ns
                                              : sequence < other.sequence;
    }
  };
  // Armed timers, latest first: the next to fire is at the back, so firing
  // one is a pop, and arming one (a handful are armed at a time) moves a few
  // entries within storage that is kept, never allocated anew.
  std::vector<Entry> queue_;

  int fire_until(int64_t t_ns);
  static bool later(const Entry& a, const Entry& b);  // the queue's order
  void insert(const Entry& entry);
  void erase(const Entry& entry);
  int64_t now_ns_ = 0;
  uint64_t next_sequence_ = 0;
};

class Timer {
 public:
  Timer(Scheduler& scheduler, std::function<void()> on_expiry);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Fires once at `deadline_ns` (at once, at the next advance, when it is
  // already past). Arming an armed timer moves it.
  void arm(int64_t deadline_ns);
  void arm_after(int64_t delay_ns) { arm(scheduler_.now_ns() + delay_ns); }
  void cancel();
  bool armed() const { return armed_; }
  // Its action is seen outside the machine (a byte leaving on a cable), so
  // the real clock never takes it before the host's time has come to it.
  void mark_seen_outside() { seen_outside_ = true; }
  int64_t deadline_ns() const { return entry_.deadline_ns; }

 private:
  friend class Scheduler;
  Scheduler& scheduler_;
  std::function<void()> on_expiry_;
  bool armed_ = false;
  bool seen_outside_ = false;
  Scheduler::Entry entry_{};
};

}  // namespace platform
