// The main() of every build: options, lines, the user's terminal or a key
// script, and the run of the program on its machine. Returns the process's
// exit code.
#pragma once

#include <memory>
#include <utility>

#include "host/run/orderly_stop.h"
#include "host/terminal/screen_size.h"
#include "platform/boards/machine.h"

namespace host {

// What makes one build: its name (as its complaints on stderr begin), the
// machine it runs on as --help names it, the program, that machine, the
// program's quit keys, which a termination signal types for the user
// (orderly_stop), and two sizes the host needs before there is a machine:
// the part of the screen the program uses, which exec: commands and telnet
// servers are told, and the whole of the machine's console (status line
// included), which the user's terminal must hold; and whether its display
// shows colours (false: a monochrome monitor), as its screen pictures show it.
struct Build {
  const char* name;
  const char* machine;
  platform::ProgramMain program;
  std::unique_ptr<platform::Machine> (*make_machine)(platform::MachineConfig config);
  QuitKeys quit_keys;
  ScreenSize usable;
  ScreenSize console;
  bool colour_display = true;
};

// A make_machine for a machine type.
template <typename MachineType>
std::unique_ptr<platform::Machine> make_machine(platform::MachineConfig config) {
  return std::make_unique<MachineType>(std::move(config));
}

int run_machine(const Build& build, int argc, char** argv);

}  // namespace host
