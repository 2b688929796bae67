// Bounded waits on a line endpoint: read what it delivers until a condition
// holds or a deadline passes, sleeping in poll() on its descriptor between
// tries rather than spinning.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/cables/line_endpoint.h"

namespace host_test {

constexpr std::chrono::milliseconds kPatience{5000};

// Reads from `line` into `got` until `done(got)` or the time is up.
inline bool read_until(platform::LineEndpoint& line, std::string& got,
                       const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done(got)) {
    const int byte = line.receive();
    if (byte >= 0) {
      got += char(byte);
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int fd = line.poll_fd();
    pollfd p{fd, POLLIN, 0};
    // Without a descriptor (a quiet line) there is nothing to sleep on but
    // the deadline itself, in short steps.
    poll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, int(std::min<long>(left.count(), 20)));
  }
  return true;
}

// Reads what `line` delivers until it is quiet for good: no byte waiting
// and no descriptor left to wait on (the far end went away).
inline bool read_until_gone(platform::LineEndpoint& line, std::string& got,
                            std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int byte = line.receive();
    if (byte >= 0) {
      got += char(byte);
      continue;
    }
    const int fd = line.poll_fd();
    if (fd < 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, int(std::min<long>(left.count(), 20)));
  }
}

inline bool read_until_contains(platform::LineEndpoint& line, std::string& got,
                                const std::string& wanted,
                                std::chrono::milliseconds patience = kPatience) {
  return read_until(
      line, got, [&](const std::string& s) { return s.find(wanted) != std::string::npos; },
      patience);
}

// Waits for a condition of the outside world (a file appearing, a process
// ending), checking every few milliseconds up to a deadline.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    poll(nullptr, 0, 5);
  }
  return true;
}

}  // namespace host_test
