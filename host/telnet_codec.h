// The TELNET protocol on a line that should behave like a plain cable: every
// option the server asks for or offers is refused (DO -> WONT, WILL ->
// DONT), subnegotiations are skipped, 0xFF travels as IAC IAC both ways and
// CR as CR NUL, so that any byte can cross.
#pragma once

#include <cstdint>
#include <string>

namespace host {

namespace telnet {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251,
                  SB = 250, SE = 240;
}

class TelnetCodec {
 public:
  // A byte from the network: line bytes go to `data`, answers to the
  // server to `reply`.
  void decode(uint8_t byte, std::string& data, std::string& reply);

  // A line byte as it goes to the network.
  static void encode(uint8_t byte, std::string& out);

  void reset() { state_ = State::data; }

 private:
  enum class State { data, after_cr, command, option, subnegotiation, subnegotiation_iac };
  void data_byte(uint8_t byte, std::string& data);

  State state_ = State::data;
  uint8_t verb_ = 0;  // DO, DONT, WILL or WONT awaiting its option
};

}  // namespace host
