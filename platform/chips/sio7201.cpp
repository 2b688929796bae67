#include "platform/chips/sio7201.h"

namespace platform {
namespace {

constexpr int kChannelA = 0, kChannelB = 1;

// Offsets of the four addresses.
constexpr int kControlOffset = 2;  // 0, 1 data; 2, 3 control (A, B)

// Write register 0: pointer and commands.
constexpr uint8_t kPointerMask = 0x07;
constexpr uint8_t kCommandMask = 0x38;
constexpr uint8_t kResetExternalStatus = 0x10;
constexpr uint8_t kChannelReset = 0x18;
constexpr uint8_t kEnableInterruptOnNextChar = 0x20;
constexpr uint8_t kResetPendingTransmit = 0x28;
constexpr uint8_t kErrorReset = 0x30;
constexpr uint8_t kEndOfInterrupt = 0x38;

// Write register 1.
constexpr uint8_t kWr1TransmitEnable = 0x02;
constexpr uint8_t kWr1StatusAffectsVector = 0x04;
constexpr uint8_t kWr1ReceiveModeMask = 0x18;
constexpr uint8_t kWr1ReceiveFirstChar = 0x08;

// Write register 2 of channel A, bit 2: transmitters rank above channel
// B's receiver.
constexpr uint8_t kWr2TransmitFirst = 0x04;

// Write register 3.
constexpr uint8_t kWr3ReceiverEnable = 0x01;

// Write register 4.
constexpr uint8_t kWr4Parity = 0x01;

// Write register 5.
constexpr uint8_t kWr5Rts = 0x02;
constexpr uint8_t kWr5TransmitterEnable = 0x08;
constexpr uint8_t kWr5Break = 0x10;
constexpr uint8_t kWr5Dtr = 0x80;

// Read register 0.
constexpr uint8_t kRr0CharAvailable = 0x01;
constexpr uint8_t kRr0InterruptPending = 0x02;
constexpr uint8_t kRr0TransmitEmpty = 0x04;
constexpr uint8_t kRr0Dcd = 0x08;
constexpr uint8_t kRr0Cts = 0x20;

// Read register 1.
constexpr uint8_t kRr1AllSent = 0x01;
constexpr uint8_t kRr1Overrun = 0x20;

constexpr uint8_t kNothingPendingCode = 3;  // what channel B's special condition would give
constexpr uint8_t kNoRegister = 0xFF;

// Bits per character from the two-bit codes of write registers 3 and 5.
int data_bits(uint8_t code) {
  static constexpr int kBits[4] = {5, 7, 6, 8};
  return kBits[code & 3];
}

// The clock mode of write register 4: ×1, ×16, ×32, ×64.
uint32_t clock_mode(uint8_t wr4) {
  static constexpr uint32_t kModes[4] = {1, 16, 32, 64};
  return kModes[wr4 >> 6];
}

}  // namespace

// --- channel ------------------------------------------------------------------------

SioChannel::SioChannel(Scheduler& scheduler, Sio7201& controller, int index)
    : controller_(controller),
      index_(index),
      transmitter_(scheduler, line_, [this](uint8_t shifted, bool spoiled) { finish_transmit(shifted, spoiled); }),
      receiver_(scheduler, LineReceiver::Landing::at_once, [this](uint8_t byte) { land(byte); },
                [this] { finish_receive(); }) {}

void SioChannel::reset() {
  transmitter_.reset();
  receiver_.reset();
  wr_.fill(0);
  pointer_ = 0;
  tx_pending_ = false;
  fifo_.clear();
  overrun_ = false;
  first_char_armed_ = true;
  clock_mode_set_ = false;
  update_outputs();  // DTR, RTS and break fall
}

void SioChannel::connect(LineEndpoint* endpoint) {
  endpoint_ = endpoint;
  speed_.forget();
  report_speed();
}

void SioChannel::set_clock(uint64_t source_hz, uint32_t divisor) {
  source_hz_ = source_hz;
  divisor_ = divisor ? divisor : 1;
  report_speed();
}

uint32_t SioChannel::bits_per_second() const {
  if (source_hz_ == 0) return 0;
  const uint64_t divide = uint64_t(divisor_) * clock_mode(wr_[4]);
  return uint32_t((source_hz_ + divide / 2) / divide);
}

// --- register access ------------------------------------------------------------------

uint8_t SioChannel::read_data() {
  if (fifo_.empty()) return 0;
  const uint8_t byte = fifo_.front();
  fifo_.pop_front();
  start_receive();  // a byte the far end was holding back may come in now
  return byte;
}

void SioChannel::write_data(uint8_t value) {
  transmitter_.hold(value);
  tx_pending_ = false;
  if (!transmitter_.shifting() && (wr_[5] & kWr5TransmitterEnable)) load_shift_register();
}

uint8_t SioChannel::read_control() {
  const uint8_t number = pointer_;
  pointer_ = 0;
  switch (number) {
    case 0: return read_register0();
    case 1: return read_register1();
    case 2: return index_ == kChannelB ? controller_.read_vector() : kNoRegister;
    default: return kNoRegister;
  }
}

void SioChannel::write_control(uint8_t value) {
  const uint8_t number = pointer_;
  pointer_ = 0;
  if (number != 0) {
    const uint8_t before = wr_[number];
    wr_[number] = value;
    if (number == 4) {
      clock_mode_set_ = true;
      if (before != value) report_speed();
    }
    if (number == 5) {
      update_outputs();
      if ((value & kWr5TransmitterEnable) && transmitter_.holding_full() && !transmitter_.shifting()) {
        load_shift_register();
      }
    }
    if (number == 3 && (value & kWr3ReceiverEnable)) start_receive();
    return;
  }
  pointer_ = value & kPointerMask;
  command(value & kCommandMask);
}

void SioChannel::command(uint8_t value) {
  switch (value) {
    case kResetExternalStatus: break;  // nothing on this cable ever latches one
    case kChannelReset: reset(); break;
    case kEnableInterruptOnNextChar: first_char_armed_ = true; break;
    case kResetPendingTransmit: tx_pending_ = false; break;
    case kErrorReset: overrun_ = false; break;
    case kEndOfInterrupt:
      if (index_ == kChannelA) controller_.end_of_interrupt();
      break;
    default: break;  // null command, send abort (synchronous modes only)
  }
}

uint8_t SioChannel::read_register0() const {
  uint8_t value = kRr0Dcd | kRr0Cts;
  if (!fifo_.empty()) value |= kRr0CharAvailable;
  if (!transmitter_.holding_full()) value |= kRr0TransmitEmpty;
  if (index_ == kChannelA && controller_.pending_cause() != Sio7201::kNoCause) {
    value |= kRr0InterruptPending;
  }
  return value;
}

uint8_t SioChannel::read_register1() const {
  uint8_t value = 0;
  if (!transmitter_.holding_full() && !transmitter_.shifting()) value |= kRr1AllSent;
  if (overrun_) value |= kRr1Overrun;
  return value;
}

// --- transmitter -------------------------------------------------------------------------

// The buffered byte moves into the idle shift register and starts on the
// wire; the buffer is free again. Without a clock the character is timed
// as though the input clock ran at 1 Hz.
void SioChannel::load_shift_register() {
  tx_pending_ = true;
  transmitter_.load(character_half_ticks(), source_hz_ != 0 ? source_hz_ : 1);
}

// A character's time on the wire is over: the far end hears it, unless a
// break cut it short.
void SioChannel::finish_transmit(uint8_t shifted, bool spoiled) {
  const uint8_t byte = uint8_t(shifted & transmit_format().data_mask());
  if (!spoiled && endpoint_) {
    endpoint_->send(byte);
    receiver_.end_run();
  }
  if (transmitter_.holding_full() && (wr_[5] & kWr5TransmitterEnable)) load_shift_register();
  controller_.update_irq();
}

// --- receiver ----------------------------------------------------------------------------

void SioChannel::poll_line() {
  start_receive();
  controller_.update_irq();
}

bool SioChannel::ready_to_receive() const {
  return endpoint_ && !receiver_.busy() && source_hz_ != 0;
}

// Takes the far end's next byte when the receiver is free. The byte has
// already crossed the wire on its way to the endpoint, so it lands at once;
// the receiver then rests for the character's time (write_control and
// set_clock leave a rest under way at the old rate). While the receiver is
// off, what comes down the line is lost: it is taken from the far end and
// dropped, with no rest.
void SioChannel::start_receive() {
  if (!ready_to_receive()) return;
  if (!(wr_[3] & kWr3ReceiverEnable)) {
    (void)endpoint_->receive();
    return;
  }
  receiver_.start(*endpoint_, character_half_ticks(), source_hz_);
}

void SioChannel::finish_receive() {
  start_receive();
  controller_.update_irq();
}

// A complete character enters the FIFO; with the FIFO full it takes the
// last place and the overrun is flagged.
void SioChannel::land(uint8_t byte) {
  if (fifo_.size() == kFifoDepth) {
    fifo_.pop_back();
    overrun_ = true;
    ++overruns_;
  }
  fifo_.push_back(uint8_t(byte & rx_mask()));
}

uint8_t SioChannel::rx_mask() const { return uint8_t((1u << data_bits(wr_[3] >> 6)) - 1); }

// --- interrupt conditions ----------------------------------------------------------------

bool SioChannel::wants(Cause cause) const {
  const uint8_t receive_mode = wr_[1] & kWr1ReceiveModeMask;
  switch (cause) {
    case kTransmit: return (wr_[1] & kWr1TransmitEnable) && tx_pending_;
    case kExternal: return false;  // nothing on this cable latches one
    case kReceive:
      if (fifo_.empty() || receive_mode == 0) return false;
      return receive_mode != kWr1ReceiveFirstChar || first_char_armed_;
    case kSpecial: return receive_mode != 0 && overrun_;
  }
  return false;
}

// --- line timing ---------------------------------------------------------------------------

// Start, data, parity and stop bits of one character, in half periods of
// the input clock.
uint64_t SioChannel::character_half_ticks() const {
  return transmit_format().half_bits() * clock_mode(wr_[4]) * divisor_;
}

// The character the transmitter sends: write register 5's data bits, write
// register 4's parity and stop bits (the invalid code 0 as 1).
LineFormat SioChannel::transmit_format() const {
  LineFormat format;
  format.data_bits = data_bits(wr_[5] >> 5);
  format.parity = (wr_[4] & kWr4Parity) != 0;
  switch ((wr_[4] >> 2) & 3) {
    case 2: format.stop_bits = LineFormat::StopBits::one_and_half; break;
    case 3: format.stop_bits = LineFormat::StopBits::two; break;
    default: format.stop_bits = LineFormat::StopBits::one; break;
  }
  return format;
}

// --- outputs ---------------------------------------------------------------------------------

void SioChannel::update_outputs() {
  const bool dtr_pin = (wr_[5] & kWr5Dtr) != 0;
  const bool rts_pin = (wr_[5] & kWr5Rts) != 0;
  const bool break_pin = (wr_[5] & kWr5Break) != 0;
  if (break_pin) transmitter_.break_on();
  line_.drive(endpoint_, dtr_pin, rts_pin, break_pin);
}

// The line hears a rate once the clock mode has been programmed.
void SioChannel::report_speed() {
  if (clock_mode_set_) speed_.report(endpoint_, bits_per_second());
}

// --- controller ------------------------------------------------------------------------------

Sio7201::Sio7201(Scheduler& scheduler) {
  for (int i = 0; i < 2; ++i) channels_[i] = std::make_unique<SioChannel>(scheduler, *this, i);
  reset();
}

void Sio7201::reset() {
  for (auto& channel : channels_) channel->reset();
  in_service_ = false;
  update_irq();
}

uint8_t Sio7201::read(int offset) {
  SioChannel& addressed = channel(offset & 1);
  const uint8_t value = (offset & kControlOffset) ? addressed.read_control() : addressed.read_data();
  update_irq();
  return value;
}

void Sio7201::write(int offset, uint8_t value) {
  SioChannel& addressed = channel(offset & 1);
  if (offset & kControlOffset) {
    addressed.write_control(value);
  } else {
    addressed.write_data(value);
  }
  update_irq();
}

// Fixed priorities: channel A's receiver first, then (as write register 2
// of channel A chooses) channel A's transmitter or channel B's receiver,
// then the transmitters, then the external/status conditions. A special
// receive condition ranks with its receiver, ahead of its characters.
int Sio7201::pending_cause() const {
  using Cause = SioChannel::Cause;
  const SioChannel& a = *channels_[kChannelA];
  const SioChannel& b = *channels_[kChannelB];
  struct Source {
    const SioChannel& channel;
    int base;
    bool receiver;
  };
  const Source receive_a{a, 4, true}, receive_b{b, 0, true}, transmit_a{a, 4, false}, transmit_b{b, 0, false};
  const bool transmit_first = (a.wr_[2] & kWr2TransmitFirst) != 0;
  const Source order[4] = {receive_a, transmit_first ? transmit_a : receive_b,
                           transmit_first ? receive_b : transmit_a, transmit_b};
  for (const Source& source : order) {
    if (source.receiver) {
      if (source.channel.wants(Cause::kSpecial)) return source.base + Cause::kSpecial;
      if (source.channel.wants(Cause::kReceive)) return source.base + Cause::kReceive;
    } else if (source.channel.wants(Cause::kTransmit)) {
      return source.base + Cause::kTransmit;
    }
  }
  if (a.wants(Cause::kExternal)) return 4 + Cause::kExternal;
  if (b.wants(Cause::kExternal)) return Cause::kExternal;
  return kNoCause;
}

// Read register 2 of channel B. With a cause pending the read is the
// acknowledge: the output drops until the end of interrupt.
uint8_t Sio7201::read_vector() {
  const uint8_t vector = channels_[kChannelB]->wr_[2];
  const int cause = pending_cause();
  if (cause != kNoCause) {
    in_service_ = true;
    SioChannel& served = *channels_[cause >= 4 ? kChannelA : kChannelB];
    if ((cause & 3) == SioChannel::kReceive) served.first_char_armed_ = false;
  }
  if (!(channels_[kChannelB]->wr_[1] & kWr1StatusAffectsVector)) return vector;
  return uint8_t((vector & 0xF8) | (cause == kNoCause ? kNothingPendingCode : cause));
}

void Sio7201::end_of_interrupt() { in_service_ = false; }

void Sio7201::update_irq() {
  const bool level = !in_service_ && pending_cause() != kNoCause;
  if (level == irq_level_) return;
  irq_level_ = level;
  if (irq) irq(level);
}

}  // namespace platform
