// The order timed events fire in: by deadline, equal deadlines in arming
// order, a re-armed timer in its new place, a cancelled one never, and
// timers armed by a firing one in their place among the rest.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/cpu/scheduler.h"

namespace platform {
namespace {

// One step of a case: arm timer `timer` (a letter) at `deadline_ns`, or
// cancel it (deadline kCancel).
constexpr int64_t kCancel = -1;
struct Step {
  char timer;
  int64_t deadline_ns;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::string fired;  // the letters in firing order after advancing far
};

TEST(Scheduler, FiresByDeadlineThenArmingOrder) {
  const Case cases[] = {
      {"deadline order", {{'a', 30}, {'b', 10}, {'c', 20}}, "bca"},
      {"equal deadlines in arming order", {{'c', 10}, {'a', 10}, {'b', 10}}, "cab"},
      {"re-arming moves a timer", {{'a', 10}, {'b', 20}, {'a', 30}}, "ba"},
      {"re-arming at the same time goes behind its equals", {{'a', 10}, {'b', 10}, {'a', 10}}, "ba"},
      {"cancelled never fires", {{'a', 10}, {'b', 20}, {'c', 30}, {'b', kCancel}}, "ac"},
      {"cancelling the earliest", {{'a', 10}, {'b', 20}, {'a', kCancel}}, "b"},
      {"cancelling an unarmed timer", {{'a', kCancel}, {'b', 20}}, "b"},
      {"many, mixed",
       {{'a', 50}, {'b', 40}, {'c', 30}, {'d', 20}, {'e', 10}, {'c', 45}, {'f', 40}, {'e', kCancel}, {'g', 5}},
       "gdbfca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler scheduler;
    std::string fired;
    std::vector<std::unique_ptr<Timer>> timers;
    for (char letter = 'a'; letter <= 'g'; ++letter) {
      timers.push_back(std::make_unique<Timer>(scheduler, [&fired, letter] { fired += letter; }));
    }
    for (const Step& step : c.steps) {
      Timer& timer = *timers[size_t(step.timer - 'a')];
      if (step.deadline_ns == kCancel) {
        timer.cancel();
      } else {
        timer.arm(step.deadline_ns);
      }
    }
    EXPECT_EQ(scheduler.advance_to(1000), int(c.fired.size()));
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(scheduler.next_deadline(), INT64_MAX);
    for (const auto& timer : timers) EXPECT_FALSE(timer->armed());
  }
}

TEST(Scheduler, TimersArmedWhileOneFiresTakeTheirPlace) {
  Scheduler scheduler;
  std::vector<std::pair<char, int64_t>> fired;
  Timer late(scheduler, [&] { fired.push_back({'l', scheduler.now_ns()}); });
  Timer soon(scheduler, [&] { fired.push_back({'s', scheduler.now_ns()}); });
  Timer chain(scheduler, [&] {
    fired.push_back({'c', scheduler.now_ns()});
    soon.arm_after(5);   // before `late`
    late.arm(15);        // moved earlier, still after `soon`
  });
  late.arm(100);
  chain.arm(10);
  EXPECT_EQ(scheduler.advance_to(12), 1);
  EXPECT_EQ(scheduler.next_deadline(), 15);
  EXPECT_EQ(scheduler.advance_to(200), 2);
  const std::vector<std::pair<char, int64_t>> expected = {{'c', 10}, {'s', 15}, {'l', 15}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.now_ns(), 200);
}

TEST(Scheduler, NextDeadlineSeenOutsideSkipsTheOthers) {
  Scheduler scheduler;
  Timer inside_early(scheduler, [] {});
  Timer outside_late(scheduler, [] {});
  Timer outside_early(scheduler, [] {});
  outside_late.mark_seen_outside();
  outside_early.mark_seen_outside();
  EXPECT_EQ(scheduler.next_deadline_seen_outside(), INT64_MAX);
  inside_early.arm(10);
  outside_late.arm(40);
  EXPECT_EQ(scheduler.next_deadline_seen_outside(), 40);
  outside_early.arm(20);
  EXPECT_EQ(scheduler.next_deadline(), 10);
  EXPECT_EQ(scheduler.next_deadline_seen_outside(), 20);
  outside_early.cancel();
  EXPECT_EQ(scheduler.next_deadline_seen_outside(), 40);
}

TEST(Scheduler, ResetDisarmsEverything) {
  Scheduler scheduler;
  int fired = 0;
  Timer a(scheduler, [&] { ++fired; });
  Timer b(scheduler, [&] { ++fired; });
  a.arm(10);
  b.arm(20);
  scheduler.advance_to(5);
  scheduler.reset();
  EXPECT_FALSE(a.armed());
  EXPECT_FALSE(b.armed());
  EXPECT_EQ(scheduler.now_ns(), 0);
  EXPECT_EQ(scheduler.next_deadline(), INT64_MAX);
  b.arm(3);  // usable again, and the old entries are gone
  EXPECT_EQ(scheduler.advance_to(100), 1);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace platform
