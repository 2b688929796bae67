// What a running machine asks of the host side: a chance to take input and
// show output, and (in the real clock) a place to sleep when the program is
// idle.
#pragma once

#include <cstdint>

namespace platform {

class HostHooks {
 public:
  virtual ~HostHooks() = default;

  // Take what the host has (typed keys, line input) without waiting beyond
  // `timeout_ns` (0: do not wait at all), and refresh the user's view of the
  // machine's screen when it changed. The machine calls this with a timeout
  // only in the real clock, when the program is idle until its next event;
  // it returns early when a host descriptor becomes ready. The descriptors to
  // wait on are the host's own and those of `fds` (line endpoints).
  virtual void service(int64_t timeout_ns, const int* fds, int fd_count) = 0;
};

}  // namespace platform
