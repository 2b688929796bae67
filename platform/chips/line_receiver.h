// The receiving half of a serial chip's line: when it is idle it takes the
// far end's next byte and stays busy for that character's time, so that
// consecutive bytes are never closer than the line allows; `done` then
// runs, where the chip takes the next byte and updates its interrupt
// output.
//
// Where the byte reaches the chip (`land`) depends on the chip's model of
// its cable: `Landing::at_once` for a byte that has already crossed the
// wire on its way to the endpoint (it lands as it is taken, the rest
// follows; one the host delivered a little late keeps its run's pace),
// `Landing::at_end` for one that shifts in over the character's
// time (it lands when the character ends, and is lost if the chip switches
// its receiver off meanwhile).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/scheduler.h"
#include "platform/cables/line_endpoint.h"
#include "platform/cables/serial_line.h"

namespace platform {

class LineReceiver {
 public:
  enum class Landing { at_once, at_end };

  // How late a byte that has crossed the wire already may be taken on its
  // run's schedule and still keep the run's pace (CharacterPace::rest_end):
  // longer than the host keeps a busy process from running, shorter than a
  // pause anyone would notice.
  static constexpr int64_t kMostLateInRun_ns = 5'000'000;

  LineReceiver(Scheduler& scheduler, Landing landing, std::function<void(uint8_t)> land,
               std::function<void()> done)
      : scheduler_(scheduler),
        timer_(scheduler, [this] { finish(); }),
        landing_(landing),
        land_(std::move(land)),
        done_(std::move(done)) {}

  // A character takes `half_ticks` half periods of a `clock_hz` clock.
  void start(LineEndpoint& endpoint, uint64_t half_ticks, uint64_t clock_hz) {
    if (timer_.armed()) return;
    const int byte = endpoint.receive();
    if (byte < 0) return;
    if (landing_ == Landing::at_once) {
      land_(uint8_t(byte));
      timer_.arm(pace_.rest_end(scheduler_.now_ns(), half_ticks, 2 * clock_hz, kMostLateInRun_ns));
      return;
    }
    shifting_in_ = true;
    shift_ = uint8_t(byte);
    timer_.arm(pace_.next_end(scheduler_.now_ns(), half_ticks, 2 * clock_hz));
  }

  // This end sent something: what comes next is an answer, a run of its own.
  // Only a Landing::at_once receiver catches up on late bytes, so only its
  // chip needs to say so.
  void end_run() { pace_.end_run(); }

  bool busy() const { return timer_.armed(); }

  // The line's rate changed: the character time under way lasts at most a
  // character time of the new rate from now.
  void retime(uint64_t half_ticks, uint64_t clock_hz) {
    if (!timer_.armed()) return;
    CharacterPace at_new_rate = pace_;
    const int64_t end_ns = at_new_rate.next_end(scheduler_.now_ns(), half_ticks, 2 * clock_hz);
    if (end_ns >= timer_.deadline_ns()) return;
    pace_ = at_new_rate;
    timer_.arm(end_ns);
  }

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
  Landing landing_;
  std::function<void(uint8_t)> land_;
  std::function<void()> done_;
  CharacterPace pace_;
  bool shifting_in_ = false;
  uint8_t shift_ = 0;
};

}  // namespace platform
