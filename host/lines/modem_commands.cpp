/*
 * Turns one typed command line into setting changes plus at most one requested action, and turns
 * results into the text sent back. A single cursor moves through the line, and each command
 * consumes its own number before the next letter is read. Settings are written in place as they
 * are met, so those ahead of a failing command stay changed. Actions are only recorded, and the
 * modem carries out the last one after the whole line has been read.
 */
#include "host/lines/modem_commands.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

// The digit form of CONNECT at each speed (plain CONNECT for any other).
struct ConnectCode {
  uint32_t bits_per_second;
  int code;
};
constexpr ConnectCode kConnectCodes[] = {{1200, 5},   {2400, 10},  {4800, 11},  {9600, 12},
                                         {19200, 16}, {38400, 17}, {57600, 18}, {115200, 19}};

const char* result_word(ModemResult result) {
  switch (result) {
    case ModemResult::ok: return "OK";
    case ModemResult::connect: return "CONNECT";
    case ModemResult::ring: return "RING";
    case ModemResult::no_carrier: return "NO CARRIER";
    case ModemResult::error: return "ERROR";
    case ModemResult::no_dialtone: return "NO DIALTONE";
    case ModemResult::busy: return "BUSY";
    case ModemResult::no_answer: return "NO ANSWER";
  }
  return "ERROR";
}

// CONNECT is handled first because its code depends on the speed: 9600 gives 12, while a speed
// outside the table, such as 300, gives 1.
int result_digit(ModemResult result, uint32_t bits_per_second) {
  if (result == ModemResult::connect) {
    for (const ConnectCode& c : kConnectCodes) {
      if (c.bits_per_second == bits_per_second) return c.code;
    }
    return 1;
  }
  switch (result) {
    case ModemResult::ok: return 0;
    case ModemResult::ring: return 2;
    case ModemResult::no_carrier: return 3;
    case ModemResult::error: return 4;
    case ModemResult::no_dialtone: return 6;
    case ModemResult::busy: return 7;
    case ModemResult::no_answer: return 8;
    case ModemResult::connect: break;
  }
  return 4;
}

// Reads the commands of a line one at a time: a letter (or &letter) and
// its number, which is 0 when none is written.
class LineReader {
 public:
  LineReader(const std::string& line, ModemSettings& settings, ModemCommand& command)
      : line_(line), settings_(settings), command_(command) {}

  void run() {
    // skip_spaces() also tells whether a character is left, which makes the read on the next line
    // stay in bounds.
    while (!command_.error && skip_spaces()) {
      const char letter = char(std::toupper(uint8_t(line_[at_++])));
      if (letter == '&') {
        ampersand();
      } else if (letter == 'D') {
        dial();
        // Nothing after D is read as a command, since dial() has taken the rest of the line.
        return;
      } else {
        basic(letter);
      }
    }
  }

 private:
  bool skip_spaces() {
    while (at_ < line_.size() && line_[at_] == ' ') ++at_;
    return at_ < line_.size();
  }

  // The number after a command; -1 when there is none.
  int number() {
    // The cursor stays put when no digit follows, so the next letter is still read as a command.
    if (at_ >= line_.size() || !std::isdigit(uint8_t(line_[at_]))) return -1;
    int value = 0;
    while (at_ < line_.size() && std::isdigit(uint8_t(line_[at_]))) {
      // The cap keeps a long digit string from overflowing int, yet stays above every limit
      // checked by callers: 70000 goes 7, 70, 700, 1000, 1000.
      value = std::min(value * 10 + (line_[at_++] - '0'), 1000);
    }
    return value;
  }

  int number_or_zero() {
    const int n = number();
    return n < 0 ? 0 : n;
  }

  void fail() { command_.error = true; }

  // A switch such as E0/E1: true for 1, false for 0 or nothing.
  bool flag() {
    const int n = number_or_zero();
    if (n > 1) fail();
    return n == 1;
  }

  void basic(char letter) {
    switch (letter) {
      case 'E': settings_.echo = flag(); break;
      case 'V': settings_.verbose = flag(); break;
      case 'Q': settings_.quiet = flag(); break;
      case 'Z':
        // The number is read only to move past it; otherwise the 0 of Z0 would be taken for an
        // unknown command.
        number();
        // The modem resets its settings when it acts on this, after the line is read, so settings
        // written later on the same line are reset too.
        command_.action = ModemCommand::Action::reset;
        break;
      case 'H': {
        const int n = number_or_zero();
        if (n > 1) return fail();
        command_.action = n == 0 ? ModemCommand::Action::hang_up : ModemCommand::Action::off_hook;
        break;
      }
      case 'A': command_.action = ModemCommand::Action::answer; break;
      case 'O':
        number();
        command_.action = ModemCommand::Action::go_online;
        break;
      case 'I':
        number();
        command_.info += "CORVANE LINE MODEM\r\n";
        break;
      case 'S': s_register(); break;
      // Speaker, volume and result-set commands of common init strings:
      // accepted, with nothing to change.
      case 'M': case 'L': case 'X': number(); break;
      default: fail();
    }
  }

  void ampersand() {
    if (at_ >= line_.size()) return fail();
    const char letter = char(std::toupper(uint8_t(line_[at_++])));
    const int n = number_or_zero();
    if (letter == 'D') {
      if (n > 3) return fail();
      // The cast relies on DtrDrop's order: 0 ignore, 1 command_mode, 2 hang_up, 3 reset.
      settings_.dtr_drop = DtrDrop(n);
    } else if (letter == 'F') {
      settings_ = ModemSettings();
    } else if (letter != 'C' && letter != 'K') {
      fail();
    }
  }

  // Sn? shows register n; Sn=v sets it.
  void s_register() {
    const int reg = number();
    // The register number must be present and in range, and a character must follow it to say
    // whether to show or set.
    if (reg < 0 || reg >= ModemSettings::kRegisterCount || at_ >= line_.size()) return fail();
    const char how = line_[at_++];
    if (how == '?') {
      std::string digits = std::to_string(settings_.s[size_t(reg)]);
      // Registers are one byte, so there are at most three digits and the padding count can't go
      // below zero: 30 shows as 030.
      command_.info += std::string(3 - digits.size(), '0') + digits + "\r\n";
    } else if (how == '=') {
      const int value = number();
      if (value < 0 || value > 255) return fail();
      settings_.s[size_t(reg)] = uint8_t(value);
    } else {
      fail();
    }
  }

  void dial() {
    if (at_ < line_.size() && (std::toupper(uint8_t(line_[at_])) == 'T' ||
                               std::toupper(uint8_t(line_[at_])) == 'P')) {
      ++at_;
    }
    // Spaces are dropped but other punctuation is kept, so "T555 1234" gives "5551234".
    std::string target;
    for (; at_ < line_.size(); ++at_) {
      if (line_[at_] != ' ') target += line_[at_];
    }
    if (target.empty()) return fail();
    command_.action = ModemCommand::Action::dial;
    command_.dial = target;
  }

  const std::string& line_;
  size_t at_ = 0;
  ModemSettings& settings_;
  ModemCommand& command_;
};

}  // namespace

// Registers not set here stay 0, so S0 leaves auto-answer off. S12 of 50 makes a guard time of one
// second, and S9 of 6 a carrier wait of 0.6 seconds.
ModemSettings::ModemSettings() {
  s[2] = '+';
  s[3] = '\r';
  s[4] = '\n';
  s[5] = 8;
  s[7] = 30;
  s[9] = 6;
  s[12] = 50;
}

ModemCommand run_command_line(const std::string& line, ModemSettings& settings) {
  ModemCommand command;
  LineReader(line, settings, command).run();
  return command;
}

std::string result_text(ModemResult result, uint32_t bits_per_second,
                        const ModemSettings& settings) {
  // Quiet silences results only; the modem shows a command's info text separately.
  if (settings.quiet) return "";
  const char cr = char(settings.s[3]);
  const char lf = char(settings.s[4]);
  if (!settings.verbose) return std::to_string(result_digit(result, bits_per_second)) + cr;
  std::string word = result_word(result);
  if (result == ModemResult::connect) word += " " + std::to_string(bits_per_second);
  return std::string{cr, lf} + word + cr + lf;
}

}  // namespace host
