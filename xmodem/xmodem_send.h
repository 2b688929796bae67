// The XMODEM sender: one disk file in 128-byte blocks, each acknowledged,
// ended by EOT. In the batch modes the file's name goes first (MODEM7), and
// in Tovrin mode a header block with its size and date before the data.
#pragma once

#include <cstdint>

// path: the name with its directory prefix; size: the file's length from
// the directory search. 0 when the file was sent, -1 when it was not.
// The status window must be open.
int xmodem_send_file(const char* path, uint16_t batch, int32_t size);
