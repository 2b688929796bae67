// What the serial devices share about their cable: when consecutive
// characters of one direction end, and the DTR, RTS and break outputs as
// driven onto the line.
#pragma once

#include <cstdint>

#include "platform/cables/line_endpoint.h"

namespace platform {

// Consecutive characters of one direction, timed from one origin in half
// periods of the device's clock, so that rounding to whole nanoseconds never
// accumulates over a long run.
struct CharacterPace {
  int64_t origin_ns = 0;
  uint64_t half_ticks = 0;  // since origin_ns
  int64_t end_ns = -1;      // when the last character timed from here ends

  // When a character of `character_half_ticks` that starts at `now_ns`
  // ends; one that starts the moment the last one ended continues its run.
  int64_t next_end(int64_t now_ns, uint64_t character_half_ticks, uint64_t half_ticks_per_second);

  // A receiver's rest after a byte that lands at `now_ns`, for bytes that
  // come from the host and so have crossed the wire already: when the
  // receiver may take the next. A byte that lands up to `most_late_ns`
  // after its place in the run (the host kept its sender or this machine
  // from running for a while) keeps the run's pace: the rest ends at the
  // next byte's place in the run, but no sooner than half a character from
  // now, so that the delay is made up instead of carried on to the end of
  // the run. Later than that, or after end_run(), the byte starts a run.
  int64_t rest_end(int64_t now_ns, uint64_t character_half_ticks, uint64_t half_ticks_per_second,
                   int64_t most_late_ns);
  // The line turned round (this end sent something): what comes next is an
  // answer, which starts a run of its own.
  void end_run() { end_ns = -1; }
};

// DTR, RTS and break as last driven onto the cable: each change reaches the
// endpoint once.
struct LineOutputs {
  bool dtr = false;
  bool rts = false;
  bool in_break = false;

  void drive(LineEndpoint* endpoint, bool dtr_pin, bool rts_pin, bool break_pin);
};

}  // namespace platform
