// The main() of every build: options, lines, the user's terminal or a key
// script, and the run of the program on its machine. Returns the process's
// exit code.
#pragma once

#include "platform/machines/pc_machine.h"

namespace host {

// `name` is the build's, as its complaints on stderr begin.
int run_machine(const char* name, platform::ProgramMain program, int argc, char** argv);

}  // namespace host
