// A termination signal (or the user's terminal going away) ends a run the
// way the user's own quit does, so that the conversation capture is written
// and closed, "Returning to DOS" is shown and the line and the timer are
// handed back: as soon as the program waits for keys in terminal mode and
// its keyboard buffer is empty, the host types the program's quit keys for
// it. A program that does not end within a short grace (it is inside a
// transfer or a prompt that does not return) is switched off instead.
#pragma once

#include <cstdint>
#include <vector>

#include "host/key_map.h"

namespace host {

// The keys that make the program quit from where it is now: how many it
// wrote into `keys`, 0 when it cannot take them now.
using QuitKeys = int (*)(uint8_t keys[2]);

class OrderlyStop {
 public:
  static constexpr int64_t kGraceNs = 3'000'000'000;

  explicit OrderlyStop(QuitKeys quit_keys, int64_t grace_ns = kGraceNs);

  struct Step {
    bool stopping = false;     // a stop is under way: take no other keys
    std::vector<PcKey> keys;   // type these into the keyboard now
    bool power_off = false;    // the grace is over: switch the machine off
  };

  // Called on each service of the host with the stop signal so far (0:
  // none) and whether the machine's keyboard buffer is empty. The grace
  // starts at the first call that sees a signal, on the host's clock.
  Step step(int stop_signal, bool keyboard_empty);

 private:
  QuitKeys quit_keys_;
  int64_t grace_ns_;
  bool stopping_ = false;
  bool keys_typed_ = false;
  int64_t deadline_ns_ = 0;
};

}  // namespace host
