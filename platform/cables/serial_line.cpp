/*
 * Times each character from its run's origin instead of adding up rounded durations, and passes
 * pin levels to the cable only when they change.
 */
#include "platform/cables/serial_line.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;

}  // namespace

int64_t CharacterPace::next_end(int64_t now_ns, uint64_t character_half_ticks, uint64_t half_ticks_per_second) {
  if (now_ns != end_ns) {
    origin_ns = now_ns;
    half_ticks = 0;
  }
  half_ticks += character_half_ticks;
  while (half_ticks >= half_ticks_per_second) {  // keep the product small
    half_ticks -= half_ticks_per_second;
    origin_ns += int64_t(kNsPerSecond);
  }
  // Rounds up the run's total: with 20 half ticks a character at 19200 a second, the third ends at
  // 3125000 ns, not 3 x 1041667.
  const uint64_t elapsed_ns = (half_ticks * kNsPerSecond + half_ticks_per_second - 1) / half_ticks_per_second;
  end_ns = origin_ns + int64_t(elapsed_ns);
  return end_ns;
}

int64_t CharacterPace::rest_end(int64_t now_ns, uint64_t character_half_ticks, uint64_t half_ticks_per_second,
                                int64_t most_late_ns) {
  const bool keeps_pace = end_ns >= 0 && now_ns > end_ns && now_ns - end_ns <= most_late_ns;
  const int64_t end = next_end(keeps_pace ? end_ns : now_ns, character_half_ticks, half_ticks_per_second);
  const int64_t half_character_ns =
      int64_t(character_half_ticks * kNsPerSecond / (2 * half_ticks_per_second));
  // With 1000 ns characters, a last end of 5000 and a byte tolerated at 5700, this returns 6200,
  // while end_ns stays 6000 to keep the run's pace.
  return std::max(end, now_ns + half_character_ns);
}

void LineOutputs::drive(LineEndpoint* endpoint, bool dtr_pin, bool rts_pin, bool break_pin) {
  // The level is stored even without an endpoint, so that change is not repeated later.
  if (dtr_pin != dtr) {
    dtr = dtr_pin;
    if (endpoint) endpoint->set_dtr(dtr_pin);
  }
  if (rts_pin != rts) {
    rts = rts_pin;
    if (endpoint) endpoint->set_rts(rts_pin);
  }
  if (break_pin != in_break) {
    in_break = break_pin;
    if (endpoint) endpoint->set_break(break_pin);
  }
}

}  // namespace platform
