// The terminal that the far end of a line is told it talks to: its TERM
// name, where its terminfo entry is, and the machine's screen size. The
// program's own entry, "corvane", describes exactly what the screen
// emulation does; it is compiled into a terminfo directory beside the
// executable at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

inline constexpr char kOwnTerminalType[] = "corvane";
// The standard terminal whose subset the emulation is, for hosts that do
// not know the program's own entry.
inline constexpr char kStandardTerminalType[] = "vt102";

struct LineTerminal {
  std::string type = kStandardTerminalType;
  std::string terminfo_dir;  // TERMINFO for commands; empty: left as it is
  uint16_t columns = 80;
  uint16_t rows = 25;
};

// The directory holding the compiled "corvane" entry (beside the
// executable, else where the build put it); empty when there is none.
std::string bundled_terminfo_dir();

// The terminal of a line: `chosen_type` when given, else the program's own
// entry when it is there to point at, else the standard one.
LineTerminal line_terminal(const std::string& chosen_type, uint16_t columns, uint16_t rows);

// What telnet answers to successive requests for the terminal type: the
// line's type, then the standard one (upper case, as telnet clients send
// them).
std::vector<std::string> telnet_terminal_types(const LineTerminal& terminal);

}  // namespace host
