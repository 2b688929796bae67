// Conversation capture: what terminal mode shows, collected for a disk file.
#pragma once

#include <cstdint>

extern bool capture_on;

// Appends a byte that terminal mode showed to the capture buffer.
void capture_byte(uint8_t c);
