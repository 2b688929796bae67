// The 8250 UART. The machine's assembly maps its eight registers onto a base
// port; the model knows offsets only. Characters take 10 bit times of the
// programmed divisor (start, 8 data, stop) on the line in both directions.
//
// Line timing follows the line control register (5 to 8 data bits, parity,
// 1, 1.5 or 2 stop bits); 8N1 gives the 10 bit times above. A divisor of 0
// (the power-on value) counts as 65,536, the slowest rate the 16-bit divider
// can make. Consecutive characters are timed from one origin on the 115,200 Hz
// clock, so a long run of them never drifts from the exact line rate.
//
// The endpoint hears the line speed when the program closes the divisor
// latch (clears line control bit 7) after changing it, so that the two byte
// writes of a new divisor reach it as one speed; a divisor of 0 is never
// reported. A character that is on the wire at any moment while break is on
// is not delivered. A byte from the endpoint has already crossed the wire: it
// lands in the receive buffer at once, and the receiver then stays busy for
// one character time, so a burst from the host comes in no faster than the
// programmed rate. A byte the host delivered a little late keeps its run's
// pace (CharacterPace::rest_end): the next may follow it sooner, never
// sooner than half a character, until the run is back on its schedule.
//
// Loop-back (modem control bit 4) turns finished characters back into the
// receiver and the modem control outputs into the modem status inputs, and
// holds DTR, RTS, OUT2 and the line inactive, so no interrupt leaves a PC
// card in that mode. Outside it the modem status reads CTS, DSR and DCD
// present with no changes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cables/line_endpoint.h"
#include "platform/chips/line_format.h"
#include "platform/chips/line_receiver.h"
#include "platform/chips/line_transmitter.h"
#include "platform/cables/serial_line.h"
#include "platform/cpu/scheduler.h"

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
  // The new endpoint hears only later changes of speed, DTR, RTS and break,
  // not the state at the moment it is connected.
  void connect(LineEndpoint* endpoint);

  // The interrupt output as wired on a PC: raised only while OUT2 is set
  // and an enabled condition is pending.
  std::function<void(bool)> irq;

  // Takes the next byte from the far end when the receiver is idle. The
  // machine calls this whenever the host may have new input.
  void poll_line();
  // Whether poll_line() would ask the endpoint for a byte now: a receiver
  // still resting after the last byte takes none until its character time
  // is over (and calls the endpoint itself then).
  bool ready_to_receive() const;

  // Observation, for tests and the host side.
  uint16_t divisor() const;
  uint32_t bits_per_second() const;  // kClockHz / divisor (0 when divisor 0)
  uint8_t line_control() const;
  uint8_t modem_control() const;
  uint8_t interrupt_enable() const;
  // dtr, rts, out2 and in_break are the output pins, forced inactive (and
  // the line marking) while the loop-back bit is set, as the 8250 does.
  bool dtr() const;
  bool rts() const;
  bool out2() const;
  bool in_break() const;
  uint64_t overruns() const;  // received bytes lost because the last was not read in time
  bool transmitter_empty() const;  // holding and shift registers both empty

 private:
  uint8_t read_receive_buffer();
  uint8_t read_line_status();
  uint8_t read_identification();
  uint8_t read_modem_status();
  void write_interrupt_enable(uint8_t value);
  void write_line_control(uint8_t value);
  void write_modem_control(uint8_t value);

  // Transmitter: holding register -> shift register -> endpoint.
  void write_holding(uint8_t value);
  void load_shift_register();
  void finish_transmit(uint8_t shifted, bool spoiled);

  // Receiver: endpoint -> receive buffer, then one character time of rest.
  void start_receive();
  void finish_receive();
  void land(uint8_t byte);

  bool loop() const { return (mcr_ & 0x10) != 0; }
  bool holding_empty() const { return !transmitter_.holding_full(); }
  uint8_t modem_inputs() const;
  LineFormat line_format() const;
  uint8_t data_mask() const;
  uint64_t character_half_ticks() const;
  void report_speed();
  void update_outputs();
  int pending_interrupt() const;  // the IIR value
  void update_irq();

  LineTransmitter transmitter_;
  LineReceiver receiver_;
  LineEndpoint* endpoint_ = nullptr;

  // Registers.
  uint8_t receive_buffer_ = 0;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t scratch_ = 0;
  uint8_t divisor_low_ = 0;
  uint8_t divisor_high_ = 0;
  uint8_t modem_deltas_ = 0;  // MSR bits 0-3, cleared by reading it

  // Conditions.
  bool data_ready_ = false;
  bool overrun_ = false;
  bool holding_empty_pending_ = false;  // the THR-empty interrupt condition
  uint64_t overruns_ = 0;

  // Outputs as last driven.
  bool irq_level_ = false;
  LineOutputs line_;
  SpeedReport speed_;
};

}  // namespace platform
