/*
 * Feeds a command parser one byte at a time behind a busy flag. An accepted data write starts the
 * busy timer, then steps the parser, whose register writes end in set_modem_control. Direct calls
 * to that method need neither a session nor a ready controller.
 */
#include "platform/chips/peripheral_controller.h"

namespace platform {
namespace {

constexpr int kDataOffset = 0, kStatusOffset = 4;

}  // namespace

uint8_t PeripheralController::read(int offset) const {
  if (offset != kStatusOffset) return 0xFF;
  return busy_ || stuck_ ? 0x00 : kReady;
}

void PeripheralController::write(int offset, uint8_t value) {
  if (offset != kDataOffset) return;
  // A byte written while busy is lost, as the controller is not listening.
  if (busy_ || stuck_) return;
  busy_ = true;
  ready_timer_.arm_after(kByteTime_ns);
  take(value);
}

// Both ports' bits drop without calling dtr or rts, and stuck_ keeps its setting.
void PeripheralController::reset() {
  ready_timer_.cancel();
  busy_ = false;
  in_session_ = false;
  expect_ = Expect::command;
  selected_ = 0;
  modem_control_[0] = modem_control_[1] = 0;
}

void PeripheralController::take(uint8_t byte) {
  switch (expect_) {
    case Expect::command:
      if (byte == kBegin) in_session_ = true;
      else if (byte == kEnd) in_session_ = false;
      else if (byte == kWriteRegister && in_session_) expect_ = Expect::register_number;
      return;
    // An operand is never read as a command: A5h here leaves the session open.
    case Expect::register_number:
      register_number_ = byte;
      expect_ = Expect::register_value;
      return;
    case Expect::register_value:
      // The value byte is consumed whatever the register, so the next byte is a command again.
      expect_ = Expect::command;
      if (register_number_ == kModemControlRegister) set_modem_control(selected_, byte);
      return;
  }
}

void PeripheralController::set_modem_control(int port, uint8_t value) {
  port &= 1;
  const uint8_t before = modem_control_[port];
  modem_control_[port] = value;
  // 01h followed by 05h calls only rts(port, true).
  if (((before ^ value) & kDtr) && dtr) dtr(port, (value & kDtr) != 0);
  if (((before ^ value) & kRts) && rts) rts(port, (value & kRts) != 0);
}

}  // namespace platform
