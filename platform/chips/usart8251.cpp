#include "platform/chips/usart8251.h"

namespace platform {
namespace {

// Register offsets: data at even addresses, control at odd ones (mode,
// sync and command bytes; status when read).
constexpr int kData = 0;

// Mode byte.
constexpr uint8_t kModeFactorMask = 0x03;  // 0: synchronous, 1: x1, 2: x16, 3: x64
constexpr uint8_t kModeParityEnable = 0x10;
constexpr uint8_t kModeSingleSync = 0x80;  // synchronous modes only

// Command byte.
constexpr uint8_t kCommandTransmitEnable = 0x01;
constexpr uint8_t kCommandDtr = 0x02;
constexpr uint8_t kCommandReceiveEnable = 0x04;
constexpr uint8_t kCommandSendBreak = 0x08;
constexpr uint8_t kCommandErrorReset = 0x10;
constexpr uint8_t kCommandRts = 0x20;
constexpr uint8_t kCommandInternalReset = 0x40;

// Status byte.
constexpr uint8_t kStatusTransmitterReady = 0x01;
constexpr uint8_t kStatusReceiverReady = 0x02;
constexpr uint8_t kStatusTransmitterEmpty = 0x04;
constexpr uint8_t kStatusParityError = 0x08;
constexpr uint8_t kStatusOverrunError = 0x10;
constexpr uint8_t kStatusFramingError = 0x20;
constexpr uint8_t kStatusDsr = 0x80;  // a cable without modem signals holds DSR on

uint32_t clock_factor(uint8_t mode) {
  switch (mode & kModeFactorMask) {
    case 1: return 1;
    case 2: return 16;
    case 3: return 64;
    default: return 0;  // synchronous
  }
}

}  // namespace

Usart8251::Usart8251(Scheduler& scheduler)
    : transmitter_(scheduler, line_, [this](uint8_t shifted, bool spoiled) { finish_transmit(shifted, spoiled); }),
      receiver_(scheduler, LineReceiver::Landing::at_end, [this](uint8_t byte) { land(byte); },
                [this] { finish_receive(); }) {
  reset();
}

void Usart8251::reset() {
  mode_ = 0;
  transmitter_.reset();
  overruns_ = 0;
  speed_.forget();
  internal_reset();
}

// Back to expecting a mode byte with the command cleared: transmitter and
// receiver stopped and emptied, DTR, RTS and break off.
void Usart8251::internal_reset() {
  transmitter_.empty();
  receiver_.reset();
  step_ = Step::mode;
  command_ = 0;
  received_ = 0;
  receiver_ready_ = false;
  parity_error_ = false;
  overrun_error_ = false;
  framing_error_ = false;
  update_outputs();
  update_irq();
}

void Usart8251::connect(LineEndpoint* endpoint) {
  endpoint_ = endpoint;
  speed_.forget();
}

void Usart8251::set_clock(uint64_t source_hz, uint32_t divisor) {
  source_hz_ = source_hz;
  divisor_ = divisor;
  if (receive_enabled()) report_speed();
  start_transmit();
  start_receive();
  update_irq();
}

// --- register access -----------------------------------------------------------------

uint8_t Usart8251::read(int offset) {
  uint8_t value = 0;
  if ((offset & 1) == kData) {
    value = received_;
    receiver_ready_ = false;
  } else {
    value = read_status();
  }
  update_irq();
  return value;
}

void Usart8251::write(int offset, uint8_t value) {
  if ((offset & 1) == kData) {
    write_data(value);
  } else {
    write_control(value);
  }
  update_irq();
}

uint8_t Usart8251::read_status() const {
  uint8_t value = kStatusDsr;
  if (!transmitter_.holding_full()) value |= kStatusTransmitterReady;
  if (receiver_ready_) value |= kStatusReceiverReady;
  if (!transmitter_.holding_full() && !transmitter_.shifting()) value |= kStatusTransmitterEmpty;
  if (parity_error_) value |= kStatusParityError;
  if (overrun_error_) value |= kStatusOverrunError;
  if (framing_error_) value |= kStatusFramingError;
  return value;
}

void Usart8251::write_control(uint8_t value) {
  switch (step_) {
    case Step::mode: write_mode(value); return;
    case Step::sync1: step_ = (mode_ & kModeSingleSync) ? Step::command : Step::sync2; return;
    case Step::sync2: step_ = Step::command; return;
    case Step::command: write_command(value); return;
  }
}

void Usart8251::write_mode(uint8_t value) {
  mode_ = value;
  step_ = asynchronous() ? Step::command : Step::sync1;
}

void Usart8251::write_command(uint8_t value) {
  if (value & kCommandInternalReset) {
    internal_reset();
    return;
  }
  const bool was_receiving = receive_enabled();
  command_ = value;
  if (!receive_enabled()) receiver_.lose_incoming();
  if (value & kCommandErrorReset) {
    parity_error_ = false;
    overrun_error_ = false;
    framing_error_ = false;
  }
  update_outputs();
  if (receive_enabled()) report_speed();
  start_transmit();
  // A receiver that was on already looks for the next byte when its last
  // one ends and at the host's turns; the program's handler rewrites the
  // command on every interrupt, and a look at each would be a read of the
  // host's line each time.
  if (!was_receiving) start_receive();
}

// --- transmitter ---------------------------------------------------------------------

void Usart8251::write_data(uint8_t value) {
  transmitter_.hold(value);
  start_transmit();
}

// The buffered byte moves into the idle shift register and starts on the
// wire, once transmit is enabled and the line has a clock.
void Usart8251::start_transmit() {
  if (!transmitter_.holding_full() || transmitter_.shifting() || !transmit_enabled() || !line_running()) {
    return;
  }
  transmitter_.load(character_half_ticks(), source_hz_);
}

// A character's time on the wire is over: the far end hears it, unless a
// break cut it short.
//
// Unlike the 8250 and the 7201, this chip does not end the receiver's run
// after sending, and need not. Ending the run stops a byte that comes in
// late from being taken early to catch up with its run's schedule
// (CharacterPace::rest_end), since an answer to what was sent belongs to no
// earlier run. This receiver never catches up: each byte shifts in over its
// own character time from the moment it is taken (Landing::at_end). All
// ending the run would change here is that a byte taken the very nanosecond
// the last one ended would be timed from a new origin instead of continuing
// the run's, which only lets rounding drift in.
void Usart8251::finish_transmit(uint8_t shifted, bool spoiled) {
  if (!spoiled && endpoint_) endpoint_->send(uint8_t(shifted & data_mask()));
  start_transmit();
  update_irq();
}

// --- receiver ------------------------------------------------------------------------

void Usart8251::poll_line() {
  start_receive();
  update_irq();
}

// Only an enabled receiver takes the far end's bytes; the far ends here
// are buffers (a pty, a socket), which keep theirs meanwhile.
bool Usart8251::ready_to_receive() const {
  return endpoint_ && line_running() && receive_enabled() && !receiver_.busy();
}

void Usart8251::start_receive() {
  if (ready_to_receive()) receiver_.start(*endpoint_, character_half_ticks(), source_hz_);
}

void Usart8251::finish_receive() {
  start_receive();
  update_irq();
}

// A complete character reaches the data register; one still unread there
// is overwritten and the overrun error is set.
void Usart8251::land(uint8_t byte) {
  if (receiver_ready_) {
    overrun_error_ = true;
    ++overruns_;
  }
  received_ = uint8_t(byte & data_mask());
  receiver_ready_ = true;
}

// --- line timing ---------------------------------------------------------------------

bool Usart8251::asynchronous() const { return (mode_ & kModeFactorMask) != 0; }
bool Usart8251::transmit_enabled() const { return (command_ & kCommandTransmitEnable) != 0; }
bool Usart8251::receive_enabled() const { return (command_ & kCommandReceiveEnable) != 0; }

// The character the mode byte sets: 5 to 8 data bits, the parity bit, and
// 1, 1.5 or 2 stop bits (the invalid code 0 as 1).
LineFormat Usart8251::line_format() const {
  LineFormat format;
  format.data_bits = 5 + ((mode_ >> 2) & 0x03);
  format.parity = (mode_ & kModeParityEnable) != 0;
  switch (mode_ >> 6) {
    case 2: format.stop_bits = LineFormat::StopBits::one_and_half; break;
    case 3: format.stop_bits = LineFormat::StopBits::two; break;
    default: format.stop_bits = LineFormat::StopBits::one; break;
  }
  return format;
}

uint8_t Usart8251::data_mask() const { return line_format().data_mask(); }

bool Usart8251::line_running() const {
  return step_ == Step::command && asynchronous() && source_hz_ != 0 && divisor_ != 0;
}

// Start bit, data bits, parity bit and stop bits of one character, in half
// periods of the source clock.
uint64_t Usart8251::character_half_ticks() const {
  return line_format().half_bits() * divisor_ * clock_factor(mode_);
}

uint32_t Usart8251::bits_per_second() const {
  const uint64_t per_bit = uint64_t(divisor_) * clock_factor(mode_);
  if (per_bit == 0 || source_hz_ == 0) return 0;
  return uint32_t((source_hz_ + per_bit / 2) / per_bit);
}

// --- outputs -------------------------------------------------------------------------

void Usart8251::report_speed() {
  if (line_running()) speed_.report(endpoint_, bits_per_second());
}

// Drives DTR, RTS and break onto the cable, telling the endpoint of each
// change.
void Usart8251::update_outputs() {
  const bool dtr_pin = (command_ & kCommandDtr) != 0;
  const bool rts_pin = (command_ & kCommandRts) != 0;
  const bool break_pin = (command_ & kCommandSendBreak) != 0;
  if (break_pin) transmitter_.break_on();
  line_.drive(endpoint_, dtr_pin, rts_pin, break_pin);
}

// The one place the interrupt output is decided: the TxRDY pin (transmit
// enabled and the buffer free) or the RxRDY pin.
void Usart8251::update_irq() {
  const bool transmitter_ready_pin = transmit_enabled() && !transmitter_.holding_full();
  const bool level = transmitter_ready_pin || receiver_ready_;
  if (level == irq_level_) return;
  irq_level_ = level;
  if (irq) irq(level);
}

}  // namespace platform
