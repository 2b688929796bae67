#include "host/run/orderly_stop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace host {
namespace {

// What the program says it can take, and for which wait, as the test sets it.
int g_quit_key_count = 2;
uint16_t g_wait = 0;

int test_quit_keys(uint8_t keys[2], uint16_t& wait) {
  keys[0] = 0x1B;
  keys[1] = 'Q';
  wait = g_wait;
  return g_quit_key_count;
}

const std::vector<PcKey> kQuitKeys = {key_for_character(0x1B), key_for_character('Q')};

TEST(OrderlyStop, NothingHappensWithoutASignal) {
  OrderlyStop stop(test_quit_keys, 0);
  const OrderlyStop::Step step = stop.step(0, true);
  EXPECT_FALSE(step.stopping);
  EXPECT_TRUE(step.keys.empty());
  EXPECT_FALSE(step.power_off);
}

// The keys the program offers are typed once for each of its waits, when
// no key is waiting before them; until the grace is over nothing is
// switched off.
TEST(OrderlyStop, TypesTheKeysOnceForEachWaitWhenTheProgramCanTakeThem) {
  OrderlyStop stop(test_quit_keys, 60'000'000'000);
  struct Turn {
    int signal;
    bool keyboard_empty;
    int quit_key_count;  // what the program can take at this turn
    uint16_t wait;       // and where it waits
    bool typed;
  };
  const Turn turns[] = {
      {SIGTERM, false, 2, 1, false},  // a key still waits for the program
      {SIGTERM, true, 0, 1, false},   // a wait that no keys lead out of
      {0, true, 2, 2, true},          // the stop stays requested; typed now
      {0, true, 2, 2, false},         // and only once for that wait
      {SIGHUP, true, 2, 2, false},
      {0, false, 2, 3, false},        // the next wait, a key still waiting
      {0, true, 2, 3, true},          // typed for the next wait
      {0, true, 0, 4, false},         // a wait with nothing to type
      {0, true, 2, 5, true},          // and the one after it
  };
  for (const Turn& turn : turns) {
    g_quit_key_count = turn.quit_key_count;
    g_wait = turn.wait;
    const OrderlyStop::Step step = stop.step(turn.signal, turn.keyboard_empty);
    EXPECT_TRUE(step.stopping);
    EXPECT_EQ(step.keys, turn.typed ? kQuitKeys : std::vector<PcKey>{});
    EXPECT_FALSE(step.power_off);
  }
  g_quit_key_count = 2;
  g_wait = 0;
}

TEST(OrderlyStop, SwitchesOffOnceTheGraceIsOver) {
  OrderlyStop stop(test_quit_keys, 50'000'000);
  g_quit_key_count = 0;
  EXPECT_FALSE(stop.step(SIGTERM, true).power_off);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(stop.step(SIGTERM, true).power_off);
  g_quit_key_count = 2;

  OrderlyStop without_quit_keys(nullptr, 0);
  const OrderlyStop::Step step = without_quit_keys.step(SIGTERM, true);
  EXPECT_TRUE(step.keys.empty());
  EXPECT_TRUE(step.power_off);
}

}  // namespace
}  // namespace host
