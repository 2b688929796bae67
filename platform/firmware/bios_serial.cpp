/*
 * Serves interrupt 14h by polling UART registers: DX picks the port and AH the function. Send and
 * receive go through wait_for, which gives the CPU turns until a status bit shows or the
 * virtual-time deadline passes. Status calls and timed-out waits mark no work.
 */
#include "platform/firmware/bios_serial.h"

#include "platform/cpu/cpu.h"
#include "platform/cpu/scheduler.h"
#include "platform/chips/uart8250.h"

namespace platform {
namespace {

constexpr uint8_t kInitialise = 0x00, kSend = 0x01, kReceive = 0x02, kStatus = 0x03;

// 8250 registers, as offsets from the port's base.
constexpr int kData = 0, kInterruptEnable = 1, kLineControl = 3, kLineStatus = 5,
              kModemStatus = 6;
constexpr uint8_t kDivisorLatch = 0x80;
constexpr uint8_t kDataReady = 0x01, kHoldingEmpty = 0x20, kErrorBits = 0x1E;
constexpr uint8_t kTimedOut = 0x80;
constexpr uint16_t kNoSuchPort = 0x8000;

// Divisors of the eight rates of the initialisation code, slowest first.
constexpr uint16_t kDivisor[8] = {1047, 768, 384, 192, 96, 48, 24, 12};

}  // namespace

uint16_t BiosSerial::status(Uart8250& uart) {
  uint8_t line = uart.read(kLineStatus);
  uint8_t modem = uart.read(kModemStatus);
  return uint16_t(line << 8 | modem);
}

void BiosSerial::initialise(Uart8250& uart, uint8_t code) {
  // Code E3h, for example, gives index 7 and so divisor 12; its low five bits, 03h, go to line
  // control below.
  uint16_t divisor = kDivisor[code >> 5];
  // While this latch bit is set, offsets 0 and 1 reach the divisor's low and high bytes. The
  // second line control write clears it, so it must come before the last write, which would
  // otherwise overwrite the divisor's high byte instead of disabling interrupts.
  uart.write(kLineControl, kDivisorLatch);
  uart.write(kData, uint8_t(divisor));
  uart.write(kInterruptEnable, uint8_t(divisor >> 8));
  uart.write(kLineControl, uint8_t(code & 0x1F));
  uart.write(kInterruptEnable, 0);
}

// Waits, with interrupts enabled as the BIOS does, until the line status
// shows `line_status_bit`; false when the time-out passed first.
bool BiosSerial::wait_for(Uart8250& uart, uint8_t line_status_bit) {
  const int64_t deadline_ns = scheduler_.now_ns() + kTimeout_ns;
  while ((uart.read(kLineStatus) & line_status_bit) == 0) {
    // The bit is tested before the deadline, so a byte that arrives during the last turn still
    // counts.
    if (scheduler_.now_ns() >= deadline_ns) return false;
    cpu_.wait_turn();
  }
  return true;
}

void BiosSerial::call(cpu::Regs& regs) {
  // DX of 2 or more and a null table entry are answered alike.
  Uart8250* uart = regs.dx < 2 ? ports_[regs.dx] : nullptr;
  if (uart == nullptr) {
    regs.ax = kNoSuchPort;
    return;
  }
  switch (regs.ah()) {
    case kInitialise:
      initialise(*uart, regs.al());
      cpu_.mark_work();
      // The hook runs before the status is read, so control line changes it causes can show in the
      // returned AX.
      if (initialised) initialised(regs.dx);
      regs.ax = status(*uart);
      return;
    case kSend: {
      bool room = wait_for(*uart, kHoldingEmpty);
      if (room) {
        uart->write(kData, regs.al());
        cpu_.mark_work();
      }
      regs.set_ah(uint8_t(uart->read(kLineStatus) | (room ? 0 : kTimedOut)));
      return;
    }
    case kReceive: {
      if (!wait_for(*uart, kDataReady)) {
        regs.ax = uint16_t(kTimedOut << 8);
        return;
      }
      uint8_t line = uart->read(kLineStatus);
      regs.set_al(uart->read(kData));
      regs.set_ah(uint8_t(line & kErrorBits));
      cpu_.mark_work();
      return;
    }
    case kStatus:
      regs.ax = status(*uart);
      return;
    default:
      return;
  }
}

}  // namespace platform
