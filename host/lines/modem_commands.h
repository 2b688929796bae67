// The modem's command language: the settings it keeps (echo, result-code
// form, S registers, what DTR drop does) and the interpreter of one command
// line, the text between "AT" and the carriage return. The interpreter only
// changes settings and says what the line asks for; making and dropping
// calls is the modem's business (host/lines/modem.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

// What the modem does when the program drops DTR (AT&D0 to AT&D3).
enum class DtrDrop { ignore, command_mode, hang_up, reset };

struct ModemSettings {
  // S registers used here: S0 rings before auto-answer (0: never), S1 rings
  // counted, S2 escape character, S3 end of line, S4 line feed, S5
  // backspace, S7 seconds to wait for a dialed call, S9 tenths of a second
  // a call's carrier must hold before CONNECT, S12 escape guard time in
  // fiftieths of a second.
  static constexpr int kRegisterCount = 28;
  std::array<uint8_t, kRegisterCount> s{};
  bool echo = true;      // E1: command-mode characters are echoed
  bool verbose = true;   // V1: results as words; V0: as digits
  bool quiet = false;    // Q1: no results at all
  DtrDrop dtr_drop = DtrDrop::hang_up;

  ModemSettings();
  int64_t guard_ns() const { return int64_t(s[12]) * 20'000'000; }
  int64_t carrier_wait_ns() const { return int64_t(s[9]) * 100'000'000; }
};

enum class ModemResult { ok, connect, ring, no_carrier, error, no_dialtone, busy, no_answer };

// What a command line asks for once its settings are made.
struct ModemCommand {
  enum class Action { none, dial, answer, go_online, hang_up, off_hook, reset };
  Action action = Action::none;
  bool error = false;   // an unknown command or a bad value: ERROR
  std::string dial;     // for dial: what follows ATD, T or P
  std::string info;     // text to show before the result (ATI, ATSn?)
};

// Runs the commands of one line (without its "AT") on `settings`. Commands
// after a dial belong to the dial string; after an error none is run.
ModemCommand run_command_line(const std::string& line, ModemSettings& settings);

// The result as the modem sends it: "\r\nCONNECT 9600\r\n" in words,
// "1\r" in digits, nothing when quiet. A CONNECT names `bits_per_second`.
std::string result_text(ModemResult result, uint32_t bits_per_second,
                        const ModemSettings& settings);

}  // namespace host
