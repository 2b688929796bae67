// A cable end for device tests: it records what reaches it (bytes with
// their times, DTR, RTS, break and speed changes) and says what the test
// queues.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/cables/line_endpoint.h"
#include "platform/cpu/scheduler.h"

namespace platform {

struct RecordingEndpoint : LineEndpoint {
  struct Sent {
    uint8_t byte;
    int64_t at_ns;
  };
  explicit RecordingEndpoint(const Scheduler& scheduler) : scheduler(scheduler) {}

  void send(uint8_t byte) override { sent.push_back({byte, scheduler.now_ns()}); }
  int receive() override {
    if (to_say.empty()) return -1;
    int byte = to_say.front();
    to_say.pop_front();
    return byte;
  }
  void set_dtr(bool raised) override { events.push_back(raised ? "dtr+" : "dtr-"); }
  void set_rts(bool raised) override { events.push_back(raised ? "rts+" : "rts-"); }
  void set_break(bool on) override {
    events.push_back(on ? "break+" : "break-");
    sent_before_break.push_back(sent.size());
  }
  void set_speed(uint32_t bps) override { speeds.push_back(bps); }

  std::string sent_text() const {
    std::string text;
    for (const Sent& s : sent) text.push_back(char(s.byte));
    return text;
  }

  const Scheduler& scheduler;
  std::vector<Sent> sent;
  std::deque<uint8_t> to_say;
  std::vector<std::string> events;
  std::vector<uint32_t> speeds;
  std::vector<size_t> sent_before_break;
};

}  // namespace platform
