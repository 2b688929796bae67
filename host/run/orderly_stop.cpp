#include "host/run/orderly_stop.h"

#include "host/run/host_wait.h"

namespace host {

OrderlyStop::OrderlyStop(QuitKeys quit_keys, int64_t grace_ns)
    : quit_keys_(quit_keys), grace_ns_(grace_ns) {}

OrderlyStop::Step OrderlyStop::step(int stop_signal, bool keyboard_empty) {
  Step step;
  if (stop_signal == 0 && !stopping_) return step;
  const int64_t now = host_now_ns();
  if (!stopping_) {
    stopping_ = true;
    deadline_ns_ = now + grace_ns_;
  }
  step.stopping = true;
  uint8_t keys[2];
  uint16_t wait = 0;
  // Keys already waiting would come first and could take the program
  // somewhere the keys asked for now mean something else. The keys of one
  // wait are typed once: the program may take a while to act on them.
  if (keyboard_empty && quit_keys_ != nullptr) {
    const int count = quit_keys_(keys, wait);
    if (count > 0 && !(keys_typed_ && wait == typed_wait_)) {
      for (int i = 0; i < count; ++i) step.keys.push_back(key_for_character(keys[i]));
      keys_typed_ = true;
      typed_wait_ = wait;
    }
  }
  step.power_off = now >= deadline_ns_;
  return step;
}

}  // namespace host
