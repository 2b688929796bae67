/*
 * Turns the text of a key script into the list of steps a headless run carries out.
 * load_key_script() reads the file and hands it to parse_key_script(), which cuts it into lines,
 * skips blank and comment lines and gives the rest to parse_line(). The helpers below that report
 * a bad line by throwing LineError without knowing where they are; the line number and then the
 * path are added on the way out, so callers see only HostError. The first bad line ends the parse
 * and no steps are returned.
 */
#include "host/run/key_script.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/host_error.h"

namespace host {
namespace {

// Carries a message without its position; parse_key_script() catches it and adds the line number,
// so it does not leave this file.
class LineError {
 public:
  explicit LineError(std::string message) : message(std::move(message)) {}
  std::string message;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast keeps bytes from 0x80 up from reaching tolower() as negative values, for which it is
  // undefined.
  c = char(std::tolower(uint8_t(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The C-style escapes of the script. Stops at an unescaped `stop` (0:
// never) and leaves `pos` after it.
std::string unescape(std::string_view text, size_t& pos, char stop) {
  std::string out;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (stop != 0 && c == stop) return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= text.size()) throw LineError("a lone \\ at the end of the line");
    const char e = text[pos++];
    switch (e) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'e': out += '\x1b'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        // Both digits are checked against the end of the text before either is used: \x41 gives 4
        // * 16 + 1 = 65, the letter A, while \x4 at the end of a line is refused.
        const int hi = pos < text.size() ? hex_digit(text[pos]) : -1;
        const int lo = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
        if (hi < 0 || lo < 0) throw LineError("\\x wants two hex digits");
        out += char(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: throw LineError(std::string("unknown escape \\") + e);
    }
  }
  // Running out of text is an error only when a closing character was expected.
  if (stop != 0) throw LineError(std::string("missing closing ") + stop);
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(uint8_t(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(uint8_t(s.back()))) s.remove_suffix(1);
  return s;
}

// Only digits and dots get as far as the stream, so signs, exponents, inf and nan are refused;
// 1.2.3 fails because the number does not use up the text. 0.25 gives 250000000. The limit of 1e6
// seconds is 1e15 ns, well inside int64_t.
std::optional<int64_t> parse_seconds(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::string copy(text);
  for (char c : copy) {
    if (!std::isdigit(uint8_t(c)) && c != '.') return std::nullopt;
  }
  std::istringstream in(copy);
  double seconds = 0;
  if (!(in >> seconds) || !in.eof() || !std::isfinite(seconds) || seconds > 1e6) {
    return std::nullopt;
  }
  return int64_t(std::llround(seconds * 1e9));
}

// Expects trimmed arguments. Unquoted, Login: 5 waits 5 s for "Login:"; quoted, "Drive 5" keeps
// its 5 and the default time-out.
ScriptStep parse_wait_for(std::string_view args) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::wait_for;
  step.duration_ns = kDefaultWaitForTimeoutNs;
  std::string_view rest;
  if (!args.empty() && args.front() == '"') {
    size_t pos = 1;
    step.text = unescape(args, pos, '"');
    rest = trim(args.substr(pos));
  } else {
    // A last word that is a number is the time-out.
    const size_t space = args.find_last_of(" \t");
    // A number standing alone has no blank before it, so wait-for 42 looks for the text 42.
    if (space != std::string_view::npos && parse_seconds(args.substr(space + 1))) {
      rest = args.substr(space + 1);
      args = trim(args.substr(0, space));
    }
    size_t pos = 0;
    step.text = unescape(args, pos, 0);
  }
  if (!rest.empty()) {
    const auto timeout = parse_seconds(rest);
    if (!timeout) throw LineError("wait-for: bad time-out '" + std::string(rest) + "'");
    step.duration_ns = *timeout;
  }
  if (step.text.empty()) throw LineError("wait-for needs the text to wait for");
  return step;
}

ScriptStep parse_line(std::string_view line) {
  const std::string_view body = trim(line);
  const size_t space = body.find_first_of(" \t");
  const std::string_view command = body.substr(0, space);
  // `type` keeps its text as written, spaces included, after one blank.
  const std::string_view raw_args = space == std::string_view::npos ? "" : body.substr(space + 1);
  const std::string_view args = trim(raw_args);
  ScriptStep step;
  if (command == "type") {
    step.kind = ScriptStep::Kind::keys;
    // Only blanks can precede the command, so the first "type" found is the command itself; 5 is
    // its four letters and one blank. The untrimmed line is used to keep trailing spaces.
    const size_t start = line.find("type") + 5;
    // A bare type puts start one past the end, where substr() would throw; the empty text is
    // reported below instead.
    const std::string_view text = start <= line.size() ? line.substr(start) : "";
    size_t pos = 0;
    for (char c : unescape(text, pos, 0)) step.keys.push_back(key_for_character(uint8_t(c)));
    if (step.keys.empty()) throw LineError("type needs some text");
  } else if (command == "key") {
    const auto key = pc_key_from_name(args);
    if (!key) throw LineError("unknown key '" + std::string(args) + "'");
    step.kind = ScriptStep::Kind::keys;
    step.keys.push_back(*key);
  } else if (command == "wait") {
    const auto duration = parse_seconds(args);
    if (!duration) throw LineError("wait wants seconds, not '" + std::string(args) + "'");
    step.kind = ScriptStep::Kind::wait;
    step.duration_ns = *duration;
  } else if (command == "wait-for") {
    step = parse_wait_for(args);
  } else if (command == "quit") {
    if (!args.empty()) throw LineError("quit takes nothing after it");
    step.kind = ScriptStep::Kind::quit;
  } else {
    throw LineError("unknown command '" + std::string(command) + "'");
  }
  return step;
}

}  // namespace

std::vector<ScriptStep> parse_key_script(std::string_view source) {
  std::vector<ScriptStep> steps;
  int number = 0;
  while (!source.empty()) {
    ++number;
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    // A CR left over from a CR LF line end would otherwise be typed as part of a type step's text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view body = trim(line);
    // Skipped lines have already been counted, so the numbers in messages match the file.
    if (body.empty() || body.front() == '#') continue;
    try {
      ScriptStep step = parse_line(line);
      step.line = number;
      steps.push_back(std::move(step));
    } catch (const LineError& error) {
      throw HostError("key script line " + std::to_string(number) + ": " + error.message);
    }
  }
  return steps;
}

std::vector<ScriptStep> load_key_script(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HostError("cannot read the key script " + path);
  std::stringstream text;
  text << file.rdbuf();
  try {
    return parse_key_script(text.str());
  } catch (const HostError& error) {
    throw HostError(path + ": " + error.what());
  }
}

}  // namespace host
