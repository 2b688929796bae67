// The TELNET protocol as a terminal's client speaks it, on a line that
// should otherwise behave like a plain cable. The server may echo and
// suppress go-ahead (so that what is typed comes back from the host, as on
// a full-duplex line), binary transmission is asked for both ways, the
// terminal's type and window size are told on request; every other option
// is refused. 0xFF travels as IAC IAC both ways, and outside binary mode CR
// as CR NUL, so that any byte can cross.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

namespace telnet {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251,
                  SB = 250, SE = 240;
constexpr uint8_t BINARY = 0, ECHO = 1, SUPPRESS_GO_AHEAD = 3, TERMINAL_TYPE = 24,
                  WINDOW_SIZE = 31;
constexpr uint8_t TYPE_IS = 0, TYPE_SEND = 1;
}  // namespace telnet

// What the client tells the server about its terminal.
struct TelnetTerminal {
  // Answers to successive requests for the terminal type, most specific
  // first; the last is repeated once the list is used up. Without any, the
  // codec is no terminal's client but a plain cable (the modem's side of a
  // call it answers): every option is refused and nothing is asked for.
  std::vector<std::string> types;
  uint16_t columns = 80;
  uint16_t rows = 25;
};

class TelnetCodec {
 public:
  explicit TelnetCodec(TelnetTerminal terminal = {});

  // A new connection: every option off, and what the client says first.
  std::string start();

  // A byte from the network: line bytes go to `data`, answers to the
  // server to `reply`.
  void decode(uint8_t byte, std::string& data, std::string& reply);

  // A line byte as it goes to the network.
  void encode(uint8_t byte, std::string& out) const;

  // Whether an option is in effect on our side (we WILL) or the server's.
  bool ours_on(uint8_t option) const { return ours_[option] == Option::on; }
  bool servers_on(uint8_t option) const { return servers_[option] == Option::on; }
  bool is_terminal() const { return !terminal_.types.empty(); }

 private:
  enum class State { data, after_cr, command, option, subnegotiation, subnegotiation_iac };
  // An option's state on one side; `asked` when we have asked for it and
  // the answer has not come.
  enum class Option : uint8_t { off, asked, on };
  // The longest subnegotiation kept; the rest of a longer one is skipped.
  static constexpr size_t kMaxSubnegotiation = 64;

  void data_byte(uint8_t byte, std::string& data);
  void negotiate(uint8_t verb, uint8_t option, std::string& reply);
  void option_turned_on(uint8_t option, std::string& reply);
  void subnegotiation_ended(std::string& reply);
  std::string window_size() const;

  TelnetTerminal terminal_;
  State state_ = State::data;
  uint8_t verb_ = 0;  // DO, DONT, WILL or WONT awaiting its option
  Option ours_[256] = {};
  Option servers_[256] = {};
  std::string subnegotiation_;
  size_t types_told_ = 0;
};

}  // namespace host
