// Text transfers: a text file sent as if typed, paced by the host's echo,
// and received text saved to a file while the terminal keeps working.
#pragma once

#include <cstdint>

// The transmit and receive commands in the ASCII transfer mode.
void text_upload();
void text_download();

// A received byte shown as terminal mode shows it (and captured).
void show_received(uint8_t c);
// The next received byte, or -1 when none comes within n x 10 ms.
int wait_received(int16_t n_10ms);
// Takes received bytes until one is not XOFF and returns it; the command
// key typed meanwhile ends the wait and is returned instead.
int wait_after_xoff();
