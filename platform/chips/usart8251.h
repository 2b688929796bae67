// The 8251A USART. Two registers: data (offset 0) and control/status
// (offset 1); the machine's assembly maps them onto its ports.
//
// Control writes follow the chip's sequence: after a reset (power-on or the
// command's internal-reset bit) the first write is the mode byte; a
// synchronous mode then takes one or two sync characters; every later write
// is a command byte. Three writes of the same byte followed by an internal
// reset therefore bring the chip back to expecting its mode from whatever
// point of the sequence it was at.
//
// The command byte drives the line: transmit enable, DTR, receive enable,
// send break, error reset, RTS. The status byte reports transmitter ready
// (the buffer is free), receiver ready, transmitter empty, parity, overrun
// and framing errors, and DSR. The TxRDY pin, unlike the status bit, is
// high only while transmit is enabled and the buffer is free; the machine's
// interrupt line is TxRDY or RxRDY.
//
// The transmit and receive clocks come from outside (on the Sanyo, counter
// 2 of an 8253): set_clock gives their rate as a source clock and a
// divisor, and the mode's factor (1, 16 or 64) divides it again into the
// bit rate. Characters take start, data, parity and stop bits of that rate
// on the line. A character on the wire at any moment while break is on is
// not delivered. A byte written while transmit is disabled waits in the
// buffer; a character already shifting out finishes. The character coming
// in when receive is switched off is lost; while it is off the far end's
// bytes wait there. Synchronous modes are accepted but move no characters.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cables/line_endpoint.h"
#include "platform/cables/serial_line.h"
#include "platform/chips/line_format.h"
#include "platform/chips/line_receiver.h"
#include "platform/chips/line_transmitter.h"
#include "platform/cpu/scheduler.h"

namespace platform {

class Usart8251 {
 public:
  explicit Usart8251(Scheduler& scheduler);
  Usart8251(const Usart8251&) = delete;
  Usart8251& operator=(const Usart8251&) = delete;

  // offset 0: data (reading clears receiver ready); offset 1: control
  // (write) and status (read).
  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  void reset();  // the RESET pin: expecting a mode, command 0

  // The TxC/RxC clock: source_hz / divisor (a divisor of 0 stops the line).
  void set_clock(uint64_t source_hz, uint32_t divisor);

  // The cable; nullptr leaves it open.
  void connect(LineEndpoint* endpoint);
  // Takes the next byte from the far end when the receiver is idle.
  void poll_line();
  // Whether the receiver would take a byte from the far end now.
  bool ready_to_receive() const;

  // TxRDY (pin) or RxRDY.
  std::function<void(bool)> irq;

  // Observation.
  bool expecting_mode() const { return step_ == Step::mode; }
  uint8_t mode() const { return mode_; }
  uint8_t command() const { return command_; }
  uint32_t bits_per_second() const;  // rounded; 0 without a clock or in a sync mode
  bool dtr() const { return line_.dtr; }
  bool rts() const { return line_.rts; }
  bool in_break() const { return line_.in_break; }
  uint64_t overruns() const { return overruns_; }

 private:
  enum class Step { mode, sync1, sync2, command };

  void write_control(uint8_t value);
  void write_mode(uint8_t value);
  void write_command(uint8_t value);
  void internal_reset();
  uint8_t read_status() const;

  // Transmitter: buffer -> shift register -> endpoint.
  void write_data(uint8_t value);
  void start_transmit();
  void finish_transmit(uint8_t shifted, bool spoiled);

  // Receiver: endpoint -> (one character time) -> data register.
  void start_receive();
  void finish_receive();
  void land(uint8_t byte);

  bool asynchronous() const;
  bool transmit_enabled() const;
  bool receive_enabled() const;
  LineFormat line_format() const;
  uint8_t data_mask() const;
  uint64_t character_half_ticks() const;
  bool line_running() const;
  void report_speed();
  void update_outputs();
  void update_irq();

  LineTransmitter transmitter_;
  LineReceiver receiver_;
  LineEndpoint* endpoint_ = nullptr;
  uint64_t source_hz_ = 0;
  uint32_t divisor_ = 0;

  Step step_ = Step::mode;
  uint8_t mode_ = 0;
  uint8_t command_ = 0;


  uint8_t received_ = 0;
  bool receiver_ready_ = false;
  bool parity_error_ = false;
  bool overrun_error_ = false;
  bool framing_error_ = false;
  uint64_t overruns_ = 0;

  bool irq_level_ = false;
  LineOutputs line_;
  SpeedReport speed_;
};

}  // namespace platform
