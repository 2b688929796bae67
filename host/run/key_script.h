// Key scripts of headless runs: what to type and when, on the machine's
// virtual clock. One command a line; '#' starts a comment line.
//
//   type TEXT              the characters of TEXT, escapes \r \n \t \e \\ \xNN
//   key NAME               one key: Esc, Enter, Tab, Backspace, F1..F10, Home,
//                          PgUp, End, PgDn, Ins, Del, Up, Down, Left, Right,
//                          C-a..C-z
//   wait SECONDS           let virtual time pass (decimals allowed)
//   wait-for TEXT [SECS]   until the screen shows TEXT within one row; a
//                          number after TEXT is the time-out (default 30 s);
//                          "TEXT" in double quotes may end in a number itself
//   quit                   power the machine off
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_map.h"

namespace host {

struct ScriptStep {
  enum class Kind { keys, wait, wait_for, quit };
  Kind kind = Kind::quit;
  std::vector<PcKey> keys;  // keys
  int64_t duration_ns = 0;  // wait; the time-out of wait_for
  std::string text;         // wait_for, UTF-8
  int line = 0;             // in the script, for messages
};

constexpr int64_t kDefaultWaitForTimeoutNs = 30'000'000'000;

// HostError naming the line on a malformed script.
std::vector<ScriptStep> parse_key_script(std::string_view source);
std::vector<ScriptStep> load_key_script(const std::string& path);

}  // namespace host
