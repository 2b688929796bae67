// The command line of corvane_pc. Options start with "--" and belong to the
// host side; every other argument is part of the DOS command tail that the
// program itself reads (joined with single spaces), as after "corvane_pc /2".
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/key_map.h"
#include "host/lines/line_noise.h"
#include "platform/boards/pc_machine.h"

namespace host {

struct HostOptions {
  // Line endpoint descriptions of COM1 and COM2; empty when not given.
  std::string com[2];
  // Where the standard error of an exec: command goes; empty: nowhere.
  std::string com_stderr[2];
  // The port a modem line's incoming calls ring on ("PORT", "tcp:PORT").
  std::string listen;
  // Where the line trace goes; empty: no trace.
  std::string trace_file;
  // Damage to every line's bytes both ways; nothing: clean lines. A
  // port's own setting stands for it instead.
  std::optional<NoiseSettings> line_noise;
  std::optional<NoiseSettings> com_noise[2];
  std::vector<platform::DriveMapping> drives;  // C: is always among them
  platform::ClockMode clock = platform::ClockMode::real;
  std::optional<uint32_t> memory_bytes;  // nothing: the machine's default
  bool dos_without_aux_control = false;
  // TERM of exec: lines and telnet's terminal type; empty: the program's own.
  std::string term;
  // LC_ALL of exec: lines; empty: the environment's locale is kept.
  std::string lc_all = "C";
  bool headless = false;
  std::string keys_file;
  std::string dump_file;
  std::string screenshot_file;  // a PNG of the screen at exit; empty: none
  std::string record_file;      // the session as an asciicast; empty: none
  HostKey host_key = HostKey::F12;
  bool help = false;
  bool version = false;
  std::string command_tail;
};

// A bad command line; the message is one line without the program's name.
class OptionError : public std::runtime_error {
 public:
  explicit OptionError(const std::string& message) : std::runtime_error(message) {}
};

// Parses argv[1..argc-1]. `working_dir` is C:'s directory unless --drive
// maps C: elsewhere. Drive directories are checked to exist.
HostOptions parse_options(int argc, const char* const* argv,
                          const std::string& working_dir = ".");

// "360K", "10M", "1200000" as bytes; nothing when malformed or zero.
std::optional<uint64_t> parse_size(const std::string& text);

// The --help text of the build called `build_name`, which runs on `machine`
// ("an IBM PC stand-in").
std::string usage_text(const std::string& build_name, const std::string& machine);
// The --version line of the build called `build_name`.
std::string version_text(const std::string& build_name);

}  // namespace host
