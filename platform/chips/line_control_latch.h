// A write-only latch whose bits drive a serial connector's control lines
// directly: DTR (0x01), RTS (0x02) and break (0x08); the other bits are
// kept but drive nothing. The machine's assembly maps it onto a port and
// wires its outputs to the connector. Reads float high.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class LineControlLatch {
 public:
  static constexpr uint8_t kDtr = 0x01, kRts = 0x02, kBreak = 0x08;

  uint8_t read(int /*offset*/) const { return 0xFF; }
  void write(int offset, uint8_t value);
  // Power-on: every bit clear, the lines inactive (not reported: a cable
  // hears only later changes).
  void reset() { value_ = 0; }

  uint8_t value() const { return value_; }  // for tests

  // Each output hears its line change.
  std::function<void(bool raised)> dtr;
  std::function<void(bool raised)> rts;
  std::function<void(bool on)> line_break;

 private:
  uint8_t value_ = 0;
};

}  // namespace platform
