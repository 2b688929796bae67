#include "host/run/host_wait.h"

#include <poll.h>
#include <sys/prctl.h>

#include <ctime>
#include <vector>

namespace host {

void end_sleeps_on_time() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

int64_t host_now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

short wait_for_input(int64_t timeout_ns, platform::LineWait* lines, int line_count, int extra_fd) {
  // Kept from call to call: the machine sleeps here for every byte of a
  // transfer.
  thread_local std::vector<pollfd> set;
  set.clear();
  if (extra_fd >= 0) set.push_back(pollfd{extra_fd, POLLIN, 0});
  for (int i = 0; i < line_count; ++i) {
    if (lines[i].fd >= 0) set.push_back(pollfd{lines[i].fd, POLLIN, 0});
  }
  if (timeout_ns < 0) timeout_ns = 0;
  constexpr int64_t kMaxWaitNs = 3600LL * 1'000'000'000;
  if (timeout_ns > kMaxWaitNs) timeout_ns = kMaxWaitNs;
  timespec timeout{time_t(timeout_ns / 1'000'000'000), long(timeout_ns % 1'000'000'000)};
  const int ready = ppoll(set.data(), nfds_t(set.size()), &timeout, nullptr);
  if (ready < 0) return 0;  // a signal: what the lines have is not known
  const pollfd* polled = set.data() + (extra_fd >= 0 ? 1 : 0);
  for (int i = 0; i < line_count; ++i) {
    if (lines[i].fd >= 0) lines[i].ready = (polled++)->revents != 0;
  }
  return extra_fd >= 0 ? set[0].revents : 0;
}

}  // namespace host
