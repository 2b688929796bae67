// The XMODEM receiver: it drives the exchange, sending "C" (CRC-16) or NAK
// (checksum) to start, then ACK or NAK for every block, until the sender's
// EOT. In the batch modes the name comes first (MODEM7), and a Tovrin
// header block may precede the data with the exact size and the date.
#pragma once

#include <cstdint>

constexpr int kFileNameLength = 79;

// The receiver's state for one file.
extern char receive_file_name[kFileNameLength + 1];
extern uint8_t reply;            // sent at the start of the next cycle
extern int16_t last_received;    // the cycle's latest read, -1 for a time-out
extern uint16_t header_received; // a Tovrin header was accepted
extern int32_t bytes_left;       // from the header's size; 0 without one
extern uint16_t received_file_time, received_file_date;

// batch 0: name is the file to create. batch 1: name is the directory
// prefix, possibly empty, for the name that comes over the line.
// 0 when a file was received, 4 when the sender ended the batch, -1 on
// failure. The status window must be open.
int xmodem_receive_file(const char* name, uint16_t batch);

void xmodem_receive_reset_state();
