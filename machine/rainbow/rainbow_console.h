// The Rainbow layer's own pieces shared between its files.
#pragma once

#include <cstdint>

// Text straight to the console through the firmware.
void rainbow_console_write(const char* text);

void rainbow_serial_reset();
void rainbow_timer_reset();
