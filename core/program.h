// The program's entry point, called by the C runtime of its machine.
#pragma once

int corvane_main(int argc, char** argv);

// Everything the program does before terminal mode: screen, settings,
// buffers, banner, command line, line and timer.
void start_up(int argc, char** argv);
