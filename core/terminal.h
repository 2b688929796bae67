// Terminal mode: the main loop, the key action and the shutdown.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// The box at the top of the screen and its age.
extern uint16_t message_shown;

// Where the program waits for keys, as what its user types there to get
// out of it while keeping whatever has been received: a host that has to
// end the run types these (quit_keys), one wait after the other, until
// terminal mode's quit ends the program.
enum class WayOut : uint16_t {
  none,         // no keys: here they would mean something else
  quit,         // terminal mode: the command key and Q
  menu,         // the command menu: Q
  command_key,  // a text transfer: the command key asks whether to stop
  escape_key,   // a transfer, a listing, a pause: the escape key
  yes,          // a question whose yes ends what runs
  no,           // a question whose no ends what runs
  empty_line,   // a line being edited: cleared, then Return
  return_key,   // a setting's choices: Return leaves them as they are
};
// The program now waits at `way`; a wait other than the one before is a
// new wait (its keys are typed once). Loops that poll the keyboard say so
// on every turn; a prompt says so when it starts and says none when done.
void awaiting(WayOut way);
void way_out_reset_state();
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
