// The main() of every build: options, lines, the user's terminal or a key
// script, and the run of the program on its machine. Returns the process's
// exit code.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "host/orderly_stop.h"
#include "platform/machines/machine.h"

namespace host {

// The size of the screen the program's terminal shows the far side's
// output on, as exec: commands and telnet servers are told it.
struct ScreenSize {
  uint16_t columns = 80;
  uint16_t rows = 25;
};

// What makes one build: its name (as its complaints on stderr begin), the
// machine it runs on as --help names it, the program, that machine, the
// program's quit keys, which a termination signal types for the user
// (orderly_stop), and its machine's screen size, which the lines need
// before there is a machine; whether its display shows colours (false: a
// monochrome monitor), as its screen pictures show it.
struct Build {
  const char* name;
  const char* machine;
  platform::ProgramMain program;
  std::unique_ptr<platform::Machine> (*make_machine)(platform::MachineConfig config);
  QuitKeys quit_keys;
  ScreenSize screen = {};
  bool colour_display = true;
};

// A make_machine for a machine type.
template <typename MachineType>
std::unique_ptr<platform::Machine> make_machine(platform::MachineConfig config) {
  return std::make_unique<MachineType>(std::move(config));
}

int run_machine(const Build& build, int argc, char** argv);

}  // namespace host
