// What a running machine asks of the host side: a chance to take input and
// show output, and (in the real clock) a place to sleep when the program is
// idle.
#pragma once

#include <cstdint>

namespace platform {

// A line's descriptor for the host to wait on, and what the wait found.
struct LineWait {
  int fd = -1;        // -1: nothing to wait on for this line
  bool ready = true;  // false once a wait has seen the descriptor had nothing
};

class HostHooks {
 public:
  virtual ~HostHooks() = default;

  // Take what the host has (typed keys, line input) without waiting beyond
  // `timeout_ns` (0: do not wait at all), and refresh the user's view of the
  // machine's screen when it changed. The machine calls this with a timeout
  // only in the real clock, when the program is idle until its next event;
  // it returns early when a host descriptor becomes ready. The descriptors to
  // wait on are the host's own and those of `lines`; a wait that timed out
  // or woke for another descriptor marks each line whose descriptor had
  // nothing as not `ready`, so that it is not read in vain afterwards.
  virtual void service(int64_t timeout_ns, LineWait* lines, int line_count) = 0;
};

}  // namespace platform
