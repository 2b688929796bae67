/*
 * Decides which terminal type and terminfo directory a line announces. line_terminal() looks for
 * the program's own entry on disk and falls back to the standard type, and telnet_terminal_types()
 * turns the result into the list of names for telnet.
 */
#include "host/lines/line_terminal.h"

#include <unistd.h>

#include <cctype>

namespace host {
namespace {

// ncurses files an entry under its first letter, or that letter in hex.
bool holds_own_entry(const std::string& dir) {
  // The fixed "63" is the hex code of "c", the first letter of kOwnTerminalType; a name with
  // another first letter needs another value here.
  const std::string name = kOwnTerminalType;
  for (const std::string& sub : {std::string(1, name[0]), std::string("63")}) {
    if (access((dir + "/" + sub + "/" + name).c_str(), R_OK) == 0) return true;
  }
  return false;
}

std::string executable_dir() {
  char path[4096];
  // readlink() adds no terminating NUL, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, size_t(n));
  return exe.substr(0, exe.rfind('/'));
}

std::string upper_case(std::string text) {
  for (char& c : text) c = char(std::toupper(uint8_t(c)));
  return text;
}

}  // namespace

std::string bundled_terminfo_dir() {
  const std::string beside = executable_dir() + "/terminfo";
  if (holds_own_entry(beside)) return beside;
#ifdef CORVANE_BUILD_TERMINFO_DIR
  if (holds_own_entry(CORVANE_BUILD_TERMINFO_DIR)) return CORVANE_BUILD_TERMINFO_DIR;
#endif
  return "";
}

// The directory is filled in even when a type was chosen. With neither a chosen type nor an entry
// on disk, the type keeps its default, kStandardTerminalType.
LineTerminal line_terminal(const std::string& chosen_type, uint16_t columns, uint16_t rows) {
  LineTerminal terminal;
  terminal.terminfo_dir = bundled_terminfo_dir();
  if (!chosen_type.empty()) {
    terminal.type = chosen_type;
  } else if (!terminal.terminfo_dir.empty()) {
    terminal.type = kOwnTerminalType;
  }
  terminal.columns = columns;
  terminal.rows = rows;
  return terminal;
}

std::vector<std::string> telnet_terminal_types(const LineTerminal& terminal) {
  std::vector<std::string> types{upper_case(terminal.type)};
  const std::string standard = upper_case(kStandardTerminalType);
  // "corvane" gives CORVANE then VT102; "vt102" gives VT102 just once.
  if (types.front() != standard) types.push_back(standard);
  return types;
}

}  // namespace host
