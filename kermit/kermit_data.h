// Kermit data encoding: control characters and the prefix characters
// themselves are quoted, bytes with bit 7 set get the eighth-bit prefix
// when it is in use, and runs of three or more equal bytes become a repeat
// count.
#pragma once

#include <cstdint>

// Fills a data field from the file being sent; returns its length (0 at
// end of file). It stops adding characters at max_data.
int fill_data(uint8_t* buffer);
// Appends the encoding of c (a file byte) at data_size; a byte equal to
// the next one is held back as part of a run.
void encode_char(uint8_t* buffer, int c);
// Decodes a received data field and writes the bytes to the file being
// received. 0, or -1 for a field that is no valid encoding (nothing is
// written then).
int empty_data(const uint8_t* buffer, int count);

// A file name as a data field (encoded like file data); returns its length.
int encode_name(const char* name, uint8_t* buffer);
// A received name field decoded into name (room for size bytes with the
// 0); -1 when it is no valid encoding.
int decode_name(const uint8_t* buffer, int count, char* name, int size);
