// The host side's one way of sleeping: poll() on a set of descriptors for
// at most a time in nanoseconds, returning early when one is ready or a
// signal arrives.
#pragma once

#include <cstdint>

#include "platform/boards/host_hooks.h"

namespace host {

// Sleeps of this process end when they are due rather than up to the
// kernel's default slack (50 us) later: the real clock sleeps until a
// character is due on a line, a few hundred microseconds at a time.
void end_sleeps_on_time();

// Monotonic host time in nanoseconds.
int64_t host_now_ns();

// Waits on the descriptors of `lines` (plus `extra_fd` unless -1) for
// input, and marks each line's as ready or not; returns the poll revents of
// `extra_fd` (0 when it is not ready or -1).
short wait_for_input(int64_t timeout_ns, platform::LineWait* lines, int line_count, int extra_fd);

}  // namespace host
