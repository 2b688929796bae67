// Terminal mode: the main loop, the key action and the shutdown.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// The box at the top of the screen and its age.
extern uint16_t message_shown;
// Set while terminal mode waits between keys; clear while a command runs.
extern uint16_t in_terminal_mode;
extern Ticker message_ticker;
extern Ticker key_ticker;

// The Ctrl-Break checking state that DOS had at start-up, given back at
// the shutdown.
extern uint8_t saved_break_check;

// The three buffers carved from the one memory block.
struct BufferLayout {
  uint32_t avail;
  uint16_t screen_copy_size;
  uint16_t capture_size;
  int32_t ring_size;
};
constexpr uint32_t kMaxBufferMemory = 65535;
// The buffer sizes for `available` bytes of memory (capped at 65,535).
BufferLayout buffer_layout(uint32_t available);
// The least memory the program runs with on a screen of `rows` x `columns`.
uint32_t minimum_buffer_memory(uint16_t rows, uint16_t columns);

// Reads the command line's switches; the last digit 1 to 9 picks the port.
void read_command_line(int argc, char** argv, char switch_char);

[[noreturn]] void terminal_main_loop();
// The steps of one turn of terminal mode that the text download shares:
// the box taken down when its time is up, the keyboard read at most every
// 50 ms (0: no key, or not yet time), and a typed key sent to the line.
void take_down_message();
int terminal_poll_key();
void terminal_key(uint8_t key);
[[noreturn]] void shutdown();
