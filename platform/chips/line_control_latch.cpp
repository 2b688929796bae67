/*
 * Passes each bit change in a written byte to its wired output: 01h followed by 03h calls only
 * rts(true).
 */
#include "platform/chips/line_control_latch.h"

namespace platform {
namespace {

void report_change(uint8_t before, uint8_t after, uint8_t bit,
                   const std::function<void(bool)>& output) {
  if (((before ^ after) & bit) != 0 && output) output((after & bit) != 0);
}

}  // namespace

void LineControlLatch::write(int /*offset*/, uint8_t value) {
  const uint8_t before = value_;
  // Stored first, so an output that calls value() gets the new byte.
  value_ = value;
  report_change(before, value, kDtr, dtr);
  report_change(before, value, kRts, rts);
  report_change(before, value, kBreak, line_break);
}

}  // namespace platform
