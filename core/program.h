// The program's entry point, called by the C runtime of its machine.
#pragma once

#include <cstdint>

int corvane_main(int argc, char** argv);

// Everything the program does before terminal mode: screen, settings,
// buffers, banner, command line, line and timer.
void start_up(int argc, char** argv);

// The keys that take the program out of where it waits now, as its user
// would type them, keeping whatever it has received: in terminal mode the
// command key and Q; inside a transfer the keys that abort it and the
// answers that keep the part received; at a prompt the keys that leave it.
// Returns how many it wrote into `keys` (0 where no keys lead out, or when
// the key needed is 0, a code that no key has) and sets `wait` to the
// number of the wait they are for: a host that has to end the run the way
// the user's quit does types them once per wait.
int quit_keys(uint8_t keys[2], uint16_t& wait);
