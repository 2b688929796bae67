// CRC-16 of the XMODEM blocks: polynomial 0x1021, initial value 0, most
// significant bit first, no reflection and no final inversion. Computed bit
// by bit in one register shared by the sender and the receiver.
#pragma once

#include <cstdint>

extern uint16_t crc16;

void crc16_reset();
void crc16_update(uint8_t byte);
// Pushes two zero bytes through the register and returns the CRC to send.
uint16_t crc16_finish();
uint16_t crc16_value();
