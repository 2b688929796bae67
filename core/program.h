// The program's entry point, called by the C runtime of its machine.
#pragma once

#include <cstdint>

int corvane_main(int argc, char** argv);

// Everything the program does before terminal mode: screen, settings,
// buffers, banner, command line, line and timer.
void start_up(int argc, char** argv);

// The keys that make the program quit from where it is, as its user would
// type them: the command key and Q while terminal mode waits for keys.
// Returns how many it wrote into `keys`: 2, or 0 inside a command, a prompt
// or a transfer, where those keys would mean something else, and when the
// command key is 0 (a key code that no key has). For a host that has to end
// the run the way the user's quit does.
int quit_keys(uint8_t keys[2]);
