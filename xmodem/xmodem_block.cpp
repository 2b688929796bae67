/*
 * Sends a whole block, but receives only its data and check: the caller reads the header, number
 * and complement first. It must also set crc_active beforehand, as that selects the check
 * expected.
 */
#include "xmodem/xmodem_block.h"

#include "machine/machine.h"
#include "xmodem/crc16.h"
#include "xmodem/status_window.h"

uint8_t block_buffer[kBlockBytes] = {};
uint16_t block_number = 0;
uint16_t block_count = 0;
uint16_t header_wanted = 0;

namespace {
constexpr uint16_t kByteWait = 100;  // 1 s
}

void xmodem_block_reset_state() {
  for (uint8_t& b : block_buffer) b = 0;
  block_number = 0;
  block_count = 0;
  header_wanted = 0;
}

void xmodem_send_block(uint8_t header, uint16_t number, const uint8_t* data, uint16_t use_crc) {
  crc16_reset();
  uint16_t sum = 0;
  modem_putc(header);
  modem_putc(uint8_t(number));
  modem_putc(uint8_t(~number));
  for (int i = 0; i < kBlockBytes; ++i) {
    modem_putc(data[i]);
    sum = uint16_t(sum + data[i]);
    crc16_update(data[i]);
  }
  // Whatever the receiver said while the block went out is stale now.
  modem_purge(0);
  // The check follows the purge, so the receiver's answer to the complete block is not discarded
  // with the stale input.
  if (use_crc) {
    const uint16_t c = crc16_finish();
    modem_putc(uint8_t(c >> 8));
    modem_putc(uint8_t(c));
  } else {
    modem_putc(uint8_t(sum));
  }
}

int xmodem_receive_body() {
  uint16_t sum = 0;
  crc16_reset();
  for (int i = 0; i < kBlockBytes; ++i) {
    const int b = modem_getc_timeout(kByteWait);
    // Tested before the cast, which would make a time-out look like the data byte 0xFF.
    if (b == -1) return -1;
    block_buffer[i] = uint8_t(b);
    sum = uint16_t(sum + b);
    crc16_update(uint8_t(b));
  }
  if (crc_active == 1) {
    for (int i = 0; i < 2; ++i) {
      const int b = modem_getc_timeout(kByteWait);
      if (b == -1) return -1;
      crc16_update(uint8_t(b));
    }
    // Running the received CRC through the same calculation leaves 0 for an intact block.
    return crc16_value();
  }
  const int check = modem_getc_timeout(kByteWait);
  if (check == -1) return -1;
  return check == (sum & 0xFF) ? 0 : 1;
}
