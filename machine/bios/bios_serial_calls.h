// The BIOS serial services (interrupt 14h) as the builds that reach their
// serial port only through them call them, and the baud table they share.
#pragma once

#include <cstdint>

// Function 00h's code for 1200 bits per second, 8 data bits, no parity,
// 1 stop bit.
constexpr uint8_t kBiosCode1200 = 0x83;
// One call: AH = function, AL = al, DX = port; returns AX.
uint16_t bios_serial_call(uint8_t function, uint8_t al, uint16_t port);

uint16_t bios_serial_initialise(uint16_t port, uint8_t code);
uint16_t bios_serial_status(uint16_t port);
uint8_t bios_serial_receive(uint16_t port);
void bios_serial_send(uint16_t port, uint8_t byte);

// The baud table (300, 1200, 2400, 9600; each 8N1): initialises `port` at
// `rate` and returns it, or returns 0 and changes nothing when the table
// lacks it.
uint16_t bios_serial_set_baud(uint16_t port, uint16_t rate);
// Non-zero (the data-ready bit) when a received byte is waiting.
int bios_serial_rx_ready(uint16_t port);
