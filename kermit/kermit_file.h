// The file of a Kermit transfer, read or written in blocks of 512 bytes.
#pragma once

#include <cstdint>

// A drive and directory of up to 79 characters and an 8.3 name always fit,
// so that no name is ever cut into the name of some other file.
constexpr int kKermitNameSize = 96;
// The file now being sent or written; the status window shows it.
extern char file_name[kKermitNameSize];

// Opens file_name for reading with an empty buffer; -1 when it cannot.
int kermit_open_for_reading();
// Creates (or empties) file_name for writing; -1 when it cannot.
int kermit_create();
bool kermit_file_open();
// The next byte of the open file (0 to 255), -1 at its end. A read that
// fails also gives -1 and sets kermit_read_failed.
int kermit_read_byte();
// Stores one byte; the buffer is written when it holds 512. A write that
// does not take every byte sets kermit_write_failed.
void kermit_write_byte(uint8_t byte);
// Writes what the buffer holds and closes the file (if one is open).
void kermit_close();

extern bool kermit_read_failed;
extern bool kermit_write_failed;

void kermit_file_reset_state();
