// The serial port of the BIOS serial build: data through the BIOS serial
// services, DTR, RTS and break through the line-control register at port
// 0x12. Nothing is queued here: between two polls, received bytes wait
// only in the serial hardware.
#include "core/settings.h"
#include "machine/bios/bios_serial_calls.h"
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint16_t kLineControlPort = 0x12;
constexpr uint8_t kShadowAtOpen = 0x27;
constexpr uint8_t kDtrBits = 0x03;  // raised and dropped together
constexpr uint8_t kBreakBit = 0x08;  // only ever added when writing

// The value last written to port 0x12, without the break bit.
uint8_t line_control_shadow = 0;

uint16_t bios_port() { return uint16_t(settings.com_port & 0xFF); }

void write_line_control(uint8_t value) { cpu::outb(kLineControlPort, value); }

}  // namespace

void bios_serial_reset() { line_control_shadow = 0; }

void com_open() {
  line_control_shadow = kShadowAtOpen;
  bios_serial_initialise(bios_port(), kBiosCode1200);
  com_raise_dtr();
}

void com_close() {}

uint16_t com_set_baud(uint16_t rate) { return bios_serial_set_baud(bios_port(), rate); }

void com_break(int start) {
  write_line_control(start ? uint8_t(line_control_shadow | kBreakBit) : line_control_shadow);
}

void com_drop_dtr() {
  line_control_shadow = uint8_t(line_control_shadow & ~kDtrBits);
  write_line_control(line_control_shadow);
}

void com_raise_dtr() {
  line_control_shadow = uint8_t(line_control_shadow | kDtrBits);
  write_line_control(line_control_shadow);
}

int com_rx_ready() { return bios_serial_rx_ready(bios_port()); }

uint8_t com_rx() { return bios_serial_receive(bios_port()); }

void com_tx(uint8_t byte) { bios_serial_send(bios_port(), byte); }
