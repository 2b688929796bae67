// A termination signal (or the user's terminal going away) ends a run the
// way the user's own quit does, so that what was received is on disk, the
// conversation capture is written and closed, "Returning to DOS" is shown
// and the line and the timer are handed back. Whenever the program's
// keyboard buffer is empty, the host asks the program which keys lead out
// of where it waits and types them, once for each wait: inside a transfer
// the keys that abort it and the answers that keep the part received, at a
// prompt the keys that leave it, and then, in terminal mode, the quit. A
// program that has not ended within a short grace (it waits where no keys
// lead out) is switched off instead.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal/key_map.h"

namespace host {

// The keys that take the program out of where it waits now: how many it
// wrote into `keys` (0 when none lead out from here), and in `wait` the
// number of the wait they are for.
using QuitKeys = int (*)(uint8_t keys[2], uint16_t& wait);

class OrderlyStop {
 public:
  // Longer than the longest wait in which the program does not look at
  // its keyboard (10 s for the rest of a Kermit packet) and the abort and
  // quit after it.
  static constexpr int64_t kGraceNs = 15'000'000'000;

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
  bool keys_typed_ = false;  // for the wait typed_wait_
  uint16_t typed_wait_ = 0;
  int64_t deadline_ns_ = 0;
};

}  // namespace host
