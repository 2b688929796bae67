// The command loop: the "Command: " prompt, the menu drawn after two
// seconds, the dispatch of one command, and the repaint afterwards.
#pragma once

#include <cstdint>

// The last screen row repainted when the command is done; 0: none.
extern uint16_t restore_row;

void run_command_loop();

// Runs the command for `key`; 0 when the key is no command.
int dispatch_command(int key);
