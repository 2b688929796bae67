// What a sleep in wait_for_input tells the machine about its lines: each
// line's descriptor marked ready or not by what the wait saw, whichever of
// them had input and wherever lines without a descriptor sit among them;
// a line marked idle is not read after the sleep, so a wrong mark would
// leave its byte waiting until the host's next turn.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <vector>

#include "host/run/host_wait.h"

namespace host {
namespace {

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close(read_end);
    close(write_end);
  }
  void put() { EXPECT_EQ(write(write_end, "x", 1), 1); }
};

constexpr int64_t kWait_ns = 1'000'000;  // only long enough to time out

TEST(HostWait, MarksEachLineByWhatTheWaitSaw) {
  struct Case {
    const char* name;
    std::vector<int> lines;      // index of a pipe, or -1 for no descriptor
    std::vector<int> with_input;  // pipes written to before the wait
    bool extra;                   // the host's own descriptor too (with input)
    std::vector<bool> ready;
  };
  const Case cases[] = {
      {"nothing anywhere: the wait times out", {0, 1}, {}, false, {false, false}},
      {"the second has input", {0, 1}, {1}, false, {false, true}},
      {"both have input", {0, 1}, {0, 1}, false, {true, true}},
      {"a line without a descriptor stays ready", {-1, 0, -1, 1}, {1}, false, {true, false, true, true}},
      {"the host's descriptor woke it", {0, 1}, {}, true, {false, false}},
      {"host's descriptor and a line", {0, -1, 1}, {0}, true, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipes[2], host_own;
    for (int p : c.with_input) pipes[p].put();
    if (c.extra) host_own.put();
    std::vector<platform::LineWait> lines;
    for (int p : c.lines) lines.push_back({p < 0 ? -1 : pipes[p].read_end, true});
    const short host_events =
        wait_for_input(kWait_ns, lines.data(), int(lines.size()), c.extra ? host_own.read_end : -1);
    EXPECT_EQ((host_events & POLLIN) != 0, c.extra);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].ready, c.ready[i]) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace host
