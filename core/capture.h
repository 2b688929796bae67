// Conversation capture: what terminal mode shows, collected for a disk file.
#pragma once

#include <cstdint>

extern bool capture_on;

// Gives capture its buffer (at start-up); capture is off.
void capture_init(uint8_t* buffer, uint16_t size);

// Appends a byte that terminal mode showed to the capture buffer.
void capture_byte(uint8_t c);
