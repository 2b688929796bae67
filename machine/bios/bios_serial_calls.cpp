/*
 * Serial operations go through bios_serial_call into interrupt 14h, differing in function number,
 * AL value and the part of AX they keep; no state is held between calls.
 */
#include "machine/bios/bios_serial_calls.h"

#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kSerial = 0x14;
constexpr uint8_t kInitialise = 0x00, kSend = 0x01, kReceive = 0x02, kStatus = 0x03;
// The line status comes back in AH, so its bit 0 is bit 8 of AX.
constexpr uint16_t kDataReady = 0x0100;  // in the status word

struct BaudCode {
  uint16_t rate;
  uint8_t code;
};
// The top three bits select the speed; the low five stay 00011 for 8N1, so 0x83 is 100 00011.
constexpr BaudCode kBaudTable[] = {{300, 0x43}, {1200, 0x83}, {2400, 0xA3}, {9600, 0xE3}};

}  // namespace

uint16_t bios_serial_call(uint8_t function, uint8_t al, uint16_t port) {
  cpu::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.dx = port;
  cpu::int86(kSerial, regs);
  return regs.ax;
}

uint16_t bios_serial_initialise(uint16_t port, uint8_t code) {
  return bios_serial_call(kInitialise, code, port);
}

uint16_t bios_serial_status(uint16_t port) { return bios_serial_call(kStatus, 0, port); }

// The byte is in AL; the cast drops the status in AH.
uint8_t bios_serial_receive(uint16_t port) { return uint8_t(bios_serial_call(kReceive, 0, port)); }

void bios_serial_send(uint16_t port, uint8_t byte) { bios_serial_call(kSend, byte, port); }

uint16_t bios_serial_set_baud(uint16_t port, uint16_t rate) {
  for (const BaudCode& entry : kBaudTable) {
    if (entry.rate == rate) {
      bios_serial_initialise(port, entry.code);
      return rate;
    }
  }
  return 0;
}

// Yields 0 or 0x0100, so narrowing the result to a byte would always give 0.
int bios_serial_rx_ready(uint16_t port) { return bios_serial_status(port) & kDataReady; }
