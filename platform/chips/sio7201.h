// The µPD7201 dual serial controller (programmed like the Z80 SIO), in
// asynchronous mode. The machine maps its four addresses; the model knows
// offsets only: 0 channel A data, 1 channel B data, 2 channel A control,
// 3 channel B control.
//
// A control write goes to the register that write register 0 points at,
// then the pointer returns to 0: a register number written to register 0,
// then the value. Write register 0 also carries the commands (channel
// reset, reset external/status interrupts, error reset, reset pending
// transmit interrupt, end of interrupt). A control read gives the read
// register pointed at the same way: 0 status, 1 special conditions, and on
// channel B 2, the interrupt vector, which with status affects vector
// (write register 1 bit 2 of channel B) carries the cause of the
// highest-priority pending interrupt in its low three bits: 0..3 for
// channel B's transmit, external/status, receive and special receive
// condition, 4..7 for channel A's.
//
// The controller has one interrupt output. Reading that vector with a
// cause pending acknowledges the interrupt, as an INTA cycle would: the
// output goes inactive until the end-of-interrupt command (channel A's
// write register 0, 0x38), after which it rises again for anything still
// pending. The machine's 8259 is edge-triggered, so every interrupt the
// program serves is a new edge.
//
// Each channel's bit clock comes from outside (a counter of the machine's
// 8253) and is divided by the clock mode of write register 4 (×1, ×16,
// ×32, ×64). A character takes its start, data, parity and stop bits of
// that rate on the line in both directions; consecutive characters are
// timed from one origin on the input clock, so a run never drifts. The
// cable carries CTS and DCD, which never change and no break comes in, so
// no external/status interrupt arises. DTR, RTS and break from write
// register 5 reach the line endpoint, and so does the bit rate whenever it
// changes once the clock mode has been programmed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/cables/line_endpoint.h"
#include "platform/chips/line_format.h"
#include "platform/chips/line_receiver.h"
#include "platform/chips/line_transmitter.h"
#include "platform/cables/serial_line.h"
#include "platform/cpu/scheduler.h"

namespace platform {

class Sio7201;

class SioChannel {
 public:
  SioChannel(Scheduler& scheduler, Sio7201& controller, int index);
  SioChannel(const SioChannel&) = delete;
  SioChannel& operator=(const SioChannel&) = delete;

  // The cable; nullptr: nothing attached.
  void connect(LineEndpoint* endpoint);
  // The bit clock: source_hz / divisor (a counter's count; 0 counts as 1).
  void set_clock(uint64_t source_hz, uint32_t divisor);
  // Takes the next byte from the far end when the receiver is free.
  void poll_line();
  // Whether poll_line() would ask the endpoint for a byte now: a receiver
  // still resting after the last byte takes none until its character time
  // is over (and calls the endpoint itself then).
  bool ready_to_receive() const;

  // Observation, for tests and the machine.
  uint8_t write_register(int number) const { return wr_[number & 7]; }
  uint32_t bits_per_second() const;  // 0 while no clock is set
  bool dtr() const { return line_.dtr; }
  bool rts() const { return line_.rts; }
  bool in_break() const { return line_.in_break; }
  uint64_t overruns() const { return overruns_; }

 private:
  friend class Sio7201;

  // Interrupt causes as status affects vector numbers them for channel B;
  // channel A's are 4 higher.
  enum Cause : uint8_t { kTransmit = 0, kExternal = 1, kReceive = 2, kSpecial = 3 };

  void reset();  // power-on and channel reset
  uint8_t read_data();
  void write_data(uint8_t value);
  uint8_t read_control();
  void write_control(uint8_t value);
  void command(uint8_t value);

  void load_shift_register();
  void finish_transmit(uint8_t shifted, bool spoiled);
  void start_receive();
  void finish_receive();
  void land(uint8_t byte);

  // Pending interrupt conditions, as far as write register 1 enables them.
  bool wants(Cause cause) const;
  uint8_t read_register0() const;
  uint8_t read_register1() const;
  uint8_t rx_mask() const;
  LineFormat transmit_format() const;
  uint64_t character_half_ticks() const;
  void update_outputs();
  void report_speed();

  Sio7201& controller_;
  int index_;
  LineTransmitter transmitter_;
  LineReceiver receiver_;
  LineEndpoint* endpoint_ = nullptr;
  uint64_t source_hz_ = 0;
  uint32_t divisor_ = 1;

  std::array<uint8_t, 8> wr_{};
  uint8_t pointer_ = 0;
  // Transmitter: buffer -> shift register -> line (transmitter_).
  bool tx_pending_ = false;  // the buffer became empty
  // Receiver: line -> three-character FIFO; the receiver rests for the
  // character's time.
  static constexpr size_t kFifoDepth = 3;
  std::deque<uint8_t> fifo_;
  bool overrun_ = false;
  bool first_char_armed_ = true;  // receive interrupt on the first character only
  uint64_t overruns_ = 0;
  LineOutputs line_;
  bool clock_mode_set_ = false;  // write register 4 written since reset
  SpeedReport speed_;
};

class Sio7201 {
 public:
  explicit Sio7201(Scheduler& scheduler);

  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  void reset();  // power-on: both channels reset, nothing pending

  SioChannel& channel(int index) { return *channels_[index & 1]; }

  // The interrupt output.
  std::function<void(bool)> irq;

 private:
  friend class SioChannel;
  static constexpr int kNoCause = -1;

  // The vector code (0..7) of the highest-priority pending interrupt.
  int pending_cause() const;
  uint8_t read_vector();
  void end_of_interrupt();
  void update_irq();

  std::array<std::unique_ptr<SioChannel>, 2> channels_;
  bool in_service_ = false;
  bool irq_level_ = false;
};

}  // namespace platform
