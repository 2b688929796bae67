#include "platform/chips/uart8250.h"

namespace platform {

namespace {

// Register offsets.
constexpr int kData = 0;  // RBR / THR, divisor low byte with DLAB
constexpr int kInterruptEnable = 1;  // IER, divisor high byte with DLAB
constexpr int kIdentification = 2;
constexpr int kLineControl = 3;
constexpr int kModemControl = 4;
constexpr int kLineStatus = 5;
constexpr int kModemStatus = 6;
constexpr int kScratch = 7;

// Interrupt enable bits.
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIerHoldingEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;

// Identification values, highest priority first.
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirHoldingEmpty = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirNone = 0x01;

// Line control bits.
constexpr uint8_t kLcrStopBits = 0x04;
constexpr uint8_t kLcrParity = 0x08;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDlab = 0x80;

// Modem control bits.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;

// Line status bits.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrHoldingEmpty = 0x20;
constexpr uint8_t kLsrTransmitterEmpty = 0x40;

// Modem status: CTS, DSR and DCD present, ring absent, on a cable that
// carries no modem signals of its own.
constexpr uint8_t kCableModemInputs = 0xB0;
constexpr uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRi = 0x40, kMsrDcd = 0x80;
constexpr uint8_t kMsrTrailingRi = 0x04;

}  // namespace

Uart8250::Uart8250(Scheduler& scheduler)
    : transmitter_(scheduler, line_, [this](uint8_t shifted, bool spoiled) { finish_transmit(shifted, spoiled); }),
      receiver_(scheduler, LineReceiver::Landing::at_once, [this](uint8_t byte) { land(byte); },
                [this] { finish_receive(); }) {
  reset();
}

void Uart8250::reset() {
  transmitter_.reset();
  receiver_.reset();
  receive_buffer_ = 0;
  ier_ = 0;
  lcr_ = 0;
  mcr_ = 0;
  scratch_ = 0;
  divisor_low_ = 0;
  divisor_high_ = 0;
  modem_deltas_ = 0;
  data_ready_ = false;
  overrun_ = false;
  holding_empty_pending_ = false;
  overruns_ = 0;
  speed_.forget();
  // DTR, RTS and break fall with the power; a connected endpoint hears it.
  update_outputs();
  update_irq();
}

void Uart8250::connect(LineEndpoint* endpoint) {
  endpoint_ = endpoint;
  speed_.forget();
}

// --- register access -----------------------------------------------------------------

uint8_t Uart8250::read(int offset) {
  const bool dlab = (lcr_ & kLcrDlab) != 0;
  uint8_t value = 0;
  switch (offset & 7) {
    case kData: value = dlab ? divisor_low_ : read_receive_buffer(); break;
    case kInterruptEnable: value = dlab ? divisor_high_ : ier_; break;
    case kIdentification: value = read_identification(); break;
    case kLineControl: value = lcr_; break;
    case kModemControl: value = mcr_; break;
    case kLineStatus: value = read_line_status(); break;
    case kModemStatus: value = read_modem_status(); break;
    case kScratch: value = scratch_; break;
  }
  update_irq();
  return value;
}

void Uart8250::write(int offset, uint8_t value) {
  const bool dlab = (lcr_ & kLcrDlab) != 0;
  switch (offset & 7) {
    case kData:
      if (dlab) {
        divisor_low_ = value;
      } else {
        write_holding(value);
      }
      break;
    case kInterruptEnable:
      if (dlab) {
        divisor_high_ = value;
      } else {
        write_interrupt_enable(value);
      }
      break;
    case kIdentification: break;  // read-only on the 8250
    case kLineControl: write_line_control(value); break;
    case kModemControl: write_modem_control(value); break;
    case kLineStatus: break;  // factory test only
    case kModemStatus: break;
    case kScratch: scratch_ = value; break;
  }
  update_irq();
}

uint8_t Uart8250::read_receive_buffer() {
  data_ready_ = false;
  return receive_buffer_;
}

uint8_t Uart8250::read_line_status() {
  uint8_t value = 0;
  if (data_ready_) value |= kLsrDataReady;
  if (overrun_) value |= kLsrOverrun;
  if (holding_empty()) value |= kLsrHoldingEmpty;
  if (transmitter_empty()) value |= kLsrTransmitterEmpty;
  overrun_ = false;
  return value;
}

uint8_t Uart8250::read_identification() {
  const int id = pending_interrupt();
  // Reporting the transmitter interrupt is what acknowledges it; the other
  // conditions last until their cause is read.
  if (id == kIirHoldingEmpty) holding_empty_pending_ = false;
  return uint8_t(id);
}

uint8_t Uart8250::read_modem_status() {
  const uint8_t value = uint8_t(modem_inputs() | modem_deltas_);
  modem_deltas_ = 0;
  return value;
}

void Uart8250::write_interrupt_enable(uint8_t value) {
  ier_ = value & 0x0F;
  // Enabling the transmitter interrupt with the holding register empty
  // raises it at once, on every such write: drivers kick an idle
  // transmitter this way.
  if ((ier_ & kIerHoldingEmpty) && holding_empty()) holding_empty_pending_ = true;
}

void Uart8250::write_line_control(uint8_t value) {
  const bool latch_closing = (lcr_ & kLcrDlab) && !(value & kLcrDlab);
  lcr_ = value;
  update_outputs();
  if (latch_closing) {
    report_speed();
    receiver_.retime(character_half_ticks(), kClockHz);
  }
}

void Uart8250::write_modem_control(uint8_t value) {
  const bool was_loop = loop();
  const uint8_t inputs_before = modem_inputs();
  mcr_ = value & 0x1F;
  const uint8_t inputs_after = modem_inputs();
  const uint8_t changed = inputs_before ^ inputs_after;
  modem_deltas_ |= uint8_t((changed >> 4) & 0x0B);  // DCTS, DDSR, DDCD
  if ((inputs_before & kMsrRi) && !(inputs_after & kMsrRi)) modem_deltas_ |= kMsrTrailingRi;
  update_outputs();
  if (was_loop && !loop()) start_receive();
}

// --- transmitter ---------------------------------------------------------------------

void Uart8250::write_holding(uint8_t value) {
  transmitter_.hold(value);
  holding_empty_pending_ = false;
  if (!transmitter_.shifting()) load_shift_register();
}

// The held byte moves into the idle shift register and starts on the wire;
// the holding register is free again.
void Uart8250::load_shift_register() {
  holding_empty_pending_ = true;
  transmitter_.load(character_half_ticks(), kClockHz);
}

// A character's time on the wire is over: the far end hears it (one cut by
// a break it does not), or in loop-back the receiver does.
void Uart8250::finish_transmit(uint8_t shifted, bool spoiled) {
  const uint8_t byte = uint8_t(shifted & data_mask());
  if (loop()) {
    land(byte);
  } else if (!spoiled && endpoint_) {
    endpoint_->send(byte);
    receiver_.end_run();
  }
  if (transmitter_.holding_full()) load_shift_register();
  update_irq();
}

// --- receiver ------------------------------------------------------------------------

void Uart8250::poll_line() {
  start_receive();
  update_irq();
}

bool Uart8250::ready_to_receive() const { return endpoint_ && !loop() && !receiver_.busy(); }

// Takes the far end's next byte when the receiver is free. The byte has
// already crossed the wire on its way to the endpoint, so it lands in the
// receive buffer at once; the receiver then stays busy for the character's
// time. At a new rate that rest lasts at most a character time of the new
// rate (write_line_control).
void Uart8250::start_receive() {
  if (ready_to_receive()) receiver_.start(*endpoint_, character_half_ticks(), kClockHz);
}

void Uart8250::finish_receive() {
  start_receive();
  update_irq();
}

// A complete character reaches the receive buffer; one still unread there
// is lost.
void Uart8250::land(uint8_t byte) {
  if (data_ready_) {
    overrun_ = true;
    ++overruns_;
  }
  receive_buffer_ = uint8_t(byte & data_mask());
  data_ready_ = true;
}

// --- line timing ---------------------------------------------------------------------

// The character the line control register sets: 5 to 8 data bits, the
// parity bit, and one stop bit or two (1.5 with 5-bit words).
LineFormat Uart8250::line_format() const {
  LineFormat format;
  format.data_bits = 5 + (lcr_ & 0x03);
  format.parity = (lcr_ & kLcrParity) != 0;
  if (!(lcr_ & kLcrStopBits)) {
    format.stop_bits = LineFormat::StopBits::one;
  } else {
    format.stop_bits = format.data_bits == 5 ? LineFormat::StopBits::one_and_half : LineFormat::StopBits::two;
  }
  return format;
}

uint8_t Uart8250::data_mask() const { return line_format().data_mask(); }

// Start bit, data bits, parity bit and stop bits of one character, in half
// periods of the 115,200 Hz clock.
uint64_t Uart8250::character_half_ticks() const {
  const uint64_t effective_divisor = divisor() ? divisor() : 65536;
  return line_format().half_bits() * effective_divisor;
}

// --- outputs -------------------------------------------------------------------------

void Uart8250::report_speed() {
  speed_.report(endpoint_, bits_per_second());
}

// The modem inputs: in loop-back mode the modem control outputs, wired
// back inside the chip (RTS to CTS, DTR to DSR, OUT1 to RI, OUT2 to DCD).
uint8_t Uart8250::modem_inputs() const {
  if (!loop()) return kCableModemInputs;
  uint8_t inputs = 0;
  if (mcr_ & kMcrRts) inputs |= kMsrCts;
  if (mcr_ & kMcrDtr) inputs |= kMsrDsr;
  if (mcr_ & kMcrOut1) inputs |= kMsrRi;
  if (mcr_ & kMcrOut2) inputs |= kMsrDcd;
  return inputs;
}

// Drives DTR, RTS and break onto the cable, telling the endpoint of each
// change. Loop-back mode holds them inactive and the line marking.
void Uart8250::update_outputs() {
  const bool dtr_pin = (mcr_ & kMcrDtr) && !loop();
  const bool rts_pin = (mcr_ & kMcrRts) && !loop();
  const bool break_pin = (lcr_ & kLcrBreak) && !loop();
  if (break_pin) transmitter_.break_on();
  line_.drive(endpoint_, dtr_pin, rts_pin, break_pin);
}

int Uart8250::pending_interrupt() const {
  if ((ier_ & kIerLineStatus) && overrun_) return kIirLineStatus;
  if ((ier_ & kIerReceivedData) && data_ready_) return kIirReceivedData;
  if ((ier_ & kIerHoldingEmpty) && holding_empty_pending_) return kIirHoldingEmpty;
  if ((ier_ & kIerModemStatus) && modem_deltas_) return kIirModemStatus;
  return kIirNone;
}

// The one place the interrupt output is decided: an enabled condition is
// pending and the OUT2 pin lets it through to the interrupt controller.
void Uart8250::update_irq() {
  const bool level = out2() && pending_interrupt() != kIirNone;
  if (level == irq_level_) return;
  irq_level_ = level;
  if (irq) irq(level);
}

// --- observation ---------------------------------------------------------------------

uint16_t Uart8250::divisor() const { return uint16_t(divisor_high_ << 8 | divisor_low_); }
uint32_t Uart8250::bits_per_second() const { return divisor() ? kClockHz / divisor() : 0; }
uint8_t Uart8250::line_control() const { return lcr_; }
uint8_t Uart8250::modem_control() const { return mcr_; }
uint8_t Uart8250::interrupt_enable() const { return ier_; }
bool Uart8250::dtr() const { return line_.dtr; }
bool Uart8250::rts() const { return line_.rts; }
bool Uart8250::out2() const { return (mcr_ & kMcrOut2) && !loop(); }
bool Uart8250::in_break() const { return line_.in_break; }
uint64_t Uart8250::overruns() const { return overruns_; }
bool Uart8250::transmitter_empty() const { return !transmitter_.holding_full() && !transmitter_.shifting(); }

}  // namespace platform
