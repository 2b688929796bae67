// Conversation capture: everything terminal mode shows, collected in the
// capture buffer and written to a disk file when the line is quiet or the
// buffer nearly full, with XOFF and XON around the writes.
#pragma once

#include <cstdint>

extern bool capture_on;
extern char capture_name[81];

// Gives capture its buffer (at start-up); capture is off.
void capture_init(uint8_t* buffer, uint16_t size);

void capture_start();  // the C command
void capture_stop();   // the S command, and quitting
void capture_byte(uint8_t c);
void capture_check();  // every turn of terminal mode
