// The sending half of a serial chip's line: a holding register (the chip's
// transmit buffer), a shift register and the wire. A byte loaded into the
// idle shift register is on the wire for one character time, timed from
// one origin while characters follow each other without a gap, so a long
// run never drifts from the line rate. A character that is on the wire at
// any moment while break is on is cut short: `finished` hears it as spoiled,
// and the chip sends it nowhere. When to load the shift register, and what a
// finished character does (the wire, or the chip's own receiver in
// loop-back), stays the chip's.
//
// The speed a chip reports to its endpoint goes through SpeedReport: each
// new rate once, none while the chip has no rate.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cables/line_endpoint.h"
#include "platform/cables/serial_line.h"
#include "platform/cpu/scheduler.h"

namespace platform {

class LineTransmitter {
 public:
  // `line` is the chip's outputs as last driven (its break state is read
  // when a character starts and when it ends).
  LineTransmitter(Scheduler& scheduler, const LineOutputs& line,
                  std::function<void(uint8_t shifted, bool spoiled)> finished)
      : scheduler_(scheduler),
        timer_(scheduler, [this] { finish(); }),
        line_(line),
        finished_(std::move(finished)) {
    timer_.mark_seen_outside();  // the far end hears the byte then
  }

  // The program writes the holding register.
  void hold(uint8_t byte) {
    holding_ = byte;
    holding_full_ = true;
  }

  // The held byte moves into the idle shift register and starts on the
  // wire; it takes `half_ticks` half periods of a `clock_hz` clock.
  void load(uint64_t half_ticks, uint64_t clock_hz) {
    shift_ = holding_;
    holding_full_ = false;
    shifting_ = true;
    cut_by_break_ = line_.in_break;
    timer_.arm(pace_.next_end(scheduler_.now_ns(), half_ticks, 2 * clock_hz));
  }

  // Break went on (or stays on): a character on the wire is cut short.
  void break_on() {
    if (shifting_) cut_by_break_ = true;
  }

  bool holding_full() const { return holding_full_; }
  bool shifting() const { return shifting_; }

  // Holding and shift registers emptied, the character under way dropped;
  // the run's timing is kept.
  void empty() {
    timer_.cancel();
    holding_ = 0;
    holding_full_ = false;
    shift_ = 0;
    shifting_ = false;
    cut_by_break_ = false;
  }

  void reset() {
    empty();
    pace_ = CharacterPace{};
  }

 private:
  void finish() {
    const bool spoiled = cut_by_break_ || line_.in_break;
    shifting_ = false;
    cut_by_break_ = false;
    finished_(shift_, spoiled);
  }

  Scheduler& scheduler_;
  Timer timer_;
  const LineOutputs& line_;
  std::function<void(uint8_t, bool)> finished_;
  uint8_t holding_ = 0;
  bool holding_full_ = false;
  uint8_t shift_ = 0;
  bool shifting_ = false;
  bool cut_by_break_ = false;
  CharacterPace pace_;  // in half periods of the clock
};

// The rate a chip last told its endpoint.
class SpeedReport {
 public:
  // Tells `endpoint` of `bps` if it is a rate (not 0) and a new one.
  void report(LineEndpoint* endpoint, uint32_t bps) {
    if (bps == 0 || bps == reported_bps_) return;
    reported_bps_ = bps;
    if (endpoint) endpoint->set_speed(bps);
  }
  // A new endpoint, or the power: the next rate is news.
  void forget() { reported_bps_ = 0; }

 private:
  uint32_t reported_bps_ = 0;
};

}  // namespace platform
