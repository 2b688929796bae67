// The far end of a serial cable. The UART model hands it every byte that has
// finished leaving the transmitter, and takes bytes from it for the receiver
// at the line's pace. Implementations live on the host side (a command on a
// pty, a socket, a real serial device, a loop-back plug) and in tests (a
// scripted peer).
#pragma once

#include <cstdint>

namespace platform {

class LineEndpoint {
 public:
  virtual ~LineEndpoint() = default;

  // A byte that finished leaving the UART's transmitter.
  virtual void send(uint8_t byte) = 0;

  // The next byte from the far end, or -1 when none is waiting. Never blocks;
  // an endpoint backed by a descriptor reads it here without waiting.
  virtual int receive() = 0;

  // Modem-control and line-control outputs of the UART.
  virtual void set_dtr(bool /*raised*/) {}
  virtual void set_rts(bool /*raised*/) {}
  virtual void set_break(bool /*on*/) {}

  // The programmed line speed, whenever the divisor changes.
  virtual void set_speed(uint32_t /*bits_per_second*/) {}

  // A descriptor that becomes readable when the far end has something to
  // say, so that an idle machine can sleep until then; -1 when none, and -1
  // while bytes already read are waiting for receive() (the UART's own
  // timing says when it takes the next, not the descriptor).
  virtual int poll_fd() const { return -1; }
};

}  // namespace platform
