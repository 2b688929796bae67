// The 8250 UART. The machine's assembly maps its eight registers onto a base
// port; the model knows offsets only. Characters take 10 bit times of the
// programmed divisor (start, 8 data, stop) on the line in both directions.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/line_endpoint.h"
#include "platform/scheduler.h"

namespace platform {

class Uart8250 {
 public:
  static constexpr uint32_t kClockHz = 115200;  // divisor 1

  explicit Uart8250(Scheduler& scheduler);

  // Register access by offset 0..7 (reads have the 8250's side effects:
  // reading the receive buffer clears data ready, reading the
  // identification register clears a pending transmit interrupt, reading
  // line status clears the error bits).
  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  void reset();  // power-on values

  // The cable. nullptr: nothing attached (bytes sent are lost, none come).
  void connect(LineEndpoint* endpoint);

  // The interrupt output as wired on a PC: raised only while OUT2 is set
  // and an enabled condition is pending.
  std::function<void(bool)> irq;

  // Takes the next byte from the far end when the receiver is idle. The
  // machine calls this whenever the host may have new input.
  void poll_line();

  // Observation, for tests and the host side.
  uint16_t divisor() const;
  uint32_t bits_per_second() const;  // kClockHz / divisor (0 when divisor 0)
  uint8_t line_control() const;
  uint8_t modem_control() const;
  uint8_t interrupt_enable() const;
  bool dtr() const;
  bool rts() const;
  bool out2() const;
  bool in_break() const;
  uint64_t overruns() const;  // received bytes lost because the last was not read in time
  bool transmitter_empty() const;  // holding and shift registers both empty

  struct State;

 private:
  // implementation-defined members
};

}  // namespace platform
