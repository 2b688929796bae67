// The receiving half of a serial chip's line: it takes the far end's next
// byte when it is idle, shifts it in over the character's time and then
// hands it on (`land`); `done` then runs, where the chip takes the next
// byte and updates its interrupt output.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/scheduler.h"
#include "platform/devices/line_endpoint.h"
#include "platform/devices/serial_line.h"

namespace platform {

class LineReceiver {
 public:
  LineReceiver(Scheduler& scheduler, std::function<void(uint8_t)> land, std::function<void()> done)
      : scheduler_(scheduler),
        timer_(scheduler, [this] { finish(); }),
        land_(std::move(land)),
        done_(std::move(done)) {}

  // A character takes `half_ticks` half periods of a `clock_hz` clock.
  void start(LineEndpoint& endpoint, uint64_t half_ticks, uint64_t clock_hz) {
    if (timer_.armed()) return;
    const int byte = endpoint.receive();
    if (byte < 0) return;
    shifting_in_ = true;
    shift_ = uint8_t(byte);
    timer_.arm(pace_.next_end(scheduler_.now_ns(), half_ticks, 2 * clock_hz));
  }

  bool busy() const { return timer_.armed(); }

  // The character coming in is lost (the receiver was switched off).
  void lose_incoming() { shifting_in_ = false; }

  void reset() {
    timer_.cancel();
    shifting_in_ = false;
    shift_ = 0;
    pace_ = CharacterPace{};
  }

 private:
  void finish() {
    if (shifting_in_) {
      shifting_in_ = false;
      land_(shift_);
    }
    done_();
  }

  Scheduler& scheduler_;
  Timer timer_;
  std::function<void(uint8_t)> land_;
  std::function<void()> done_;
  CharacterPace pace_;
  bool shifting_in_ = false;
  uint8_t shift_ = 0;
};

}  // namespace platform
