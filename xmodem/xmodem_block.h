// The XMODEM block on the line, shared by the sender and the receiver:
//
//   header (SOH, or SYN for the Tovrin header block), block number modulo
//   256, its one's complement, 128 data bytes, then the check: the data's
//   sum modulo 256, or their CRC-16 high byte first.
#pragma once

#include <cstdint>

constexpr uint8_t kSOH = 0x01, kEOT = 0x04, kACK = 0x06, kNAK = 0x15, kSYN = 0x16, kSUB = 0x1A;
constexpr uint8_t kWantCrc = 'C';
constexpr int kBlockBytes = 128;

// The data of the block being sent or received.
extern uint8_t block_buffer[kBlockBytes];
// Sender: the block now being sent (1 for the first data block, 0 for the
// header block). Receiver: the last block accepted, 0 before the first.
extern uint16_t block_number;
// Blocks acknowledged (sender) or accepted (receiver) so far.
extern uint16_t block_count;
// 1 while the Tovrin header block is sent before each file's data.
extern uint16_t header_wanted;

void xmodem_send_block(uint8_t header, uint16_t number, const uint8_t* data, uint16_t use_crc);

// Reads a block's 128 data bytes into block_buffer and its check, as
// crc_active selects. 0 when intact, -1 when a byte did not come within a
// second, another value when the check does not match.
int xmodem_receive_body();

void xmodem_block_reset_state();
