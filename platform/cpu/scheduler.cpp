/*
 * Keeps armed timers in one sorted vector, which Timer's arm and cancel edit and fire_until drains
 * from the back; armed_ is changed along with the queue to tell whether a timer's entry is in it.
 */
#include "platform/cpu/scheduler.h"

#include <algorithm>
#include <climits>

namespace platform {

int Scheduler::fire_until(int64_t t_ns) {
  int fired = 0;
  while (!queue_.empty() && queue_.back().deadline_ns <= t_ns) {
    const Entry entry = queue_.back();
    queue_.pop_back();
    // Cleared before the action runs, so that an action arming its own timer again leaves it
    // armed.
    entry.timer->armed_ = false;
    if (entry.deadline_ns > now_ns_) now_ns_ = entry.deadline_ns;
    entry.timer->on_expiry_();
    ++fired;
  }
  if (t_ns > now_ns_) now_ns_ = t_ns;
  return fired;
}

int64_t Scheduler::next_deadline_seen_outside() const {
  for (auto entry = queue_.rbegin(); entry != queue_.rend(); ++entry) {
    if (entry->timer->seen_outside_) return entry->deadline_ns;
  }
  return INT64_MAX;
}

void Scheduler::reset() {
  for (const Entry& entry : queue_) entry.timer->armed_ = false;
  queue_.clear();
  now_ns_ = 0;
}

// With the operands swapped, entries due at 100 with sequences 4 and 5 are stored 5, 4, so 4 fires
// first.
bool Scheduler::later(const Entry& a, const Entry& b) { return b < a; }

void Scheduler::insert(const Entry& entry) {
  queue_.insert(std::upper_bound(queue_.begin(), queue_.end(), entry, later), entry);
}

void Scheduler::erase(const Entry& entry) {
  auto at = std::lower_bound(queue_.begin(), queue_.end(), entry, later);
  if (at != queue_.end() && at->timer == entry.timer) queue_.erase(at);
}

Timer::Timer(Scheduler& scheduler, std::function<void()> on_expiry)
    : scheduler_(scheduler), on_expiry_(std::move(on_expiry)) {}

Timer::~Timer() { cancel(); }

void Timer::arm(int64_t deadline_ns) {
  // The old entry has to go before entry_ is overwritten, because erase() finds it by that copy.
  cancel();
  entry_ = {deadline_ns, scheduler_.next_sequence_++, this};
  scheduler_.insert(entry_);
  armed_ = true;
}

void Timer::cancel() {
  if (!armed_) return;
  scheduler_.erase(entry_);
  armed_ = false;
}

}  // namespace platform
