// The Tovrin header block: sent before a file's data in Tovrin mode, with
// header byte SYN, block number 0 and always the one-byte checksum. Its
// data, little-endian:
//
//   0   4  file size in bytes
//   4   2  file time, DOS packed      6   2  file date, DOS packed
//   8  16  file name without drive or directory, NUL-terminated
//   24  1  header format number, 3
//   39  1  the sender's block check: 1 CRC-16, 0 checksum
//   the rest zero
//
// The receiver refuses a file that will not fit, cuts the last block to the
// exact size and gives the file the sender's date and time.
#pragma once

#include <cstdint>

// The free space of the target drive, measured once per receive command.
extern uint16_t unit_bytes;  // bytes per allocation unit; 1024 until measured
extern uint16_t free_units;  // 0 until measured

// Fills block_buffer with the header of the open file.
void tovrin_build_header(int file, const char* path, int32_t size);
// The sender's statistics phase. 0 when the data may follow (with or
// without an acknowledged header), -1 when the user gave up.
int tovrin_send_header(const char* path, int32_t size);
// The receiver's handling of a SYN that starts a cycle before any data
// block. 0 when the cycle goes on (a good or a damaged header), -1 when the
// file does not fit and the receiver must end.
int tovrin_receive_header();
// Sets unit_bytes and free_units for the drive named at the start of name
// ("B:..."), or the current drive.
void measure_free_space(const char* name);

void tovrin_reset_state();
