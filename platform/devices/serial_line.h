// What the serial devices share about their cable: when consecutive
// characters of one direction end, and the DTR, RTS and break outputs as
// driven onto the line.
#pragma once

#include <cstdint>

#include "platform/devices/line_endpoint.h"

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
