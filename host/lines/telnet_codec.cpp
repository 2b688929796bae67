#include "host/lines/telnet_codec.h"

namespace host {

using namespace telnet;

namespace {

// Options we take on ourselves when the server asks (DO), and options we
// let the server take on (WILL).
bool we_agree_to(uint8_t option) {
  return option == BINARY || option == SUPPRESS_GO_AHEAD || option == TERMINAL_TYPE ||
         option == WINDOW_SIZE;
}
bool server_may(uint8_t option) {
  return option == BINARY || option == ECHO || option == SUPPRESS_GO_AHEAD;
}

std::string command(uint8_t verb, uint8_t option) { return {char(IAC), char(verb), char(option)}; }

// A subnegotiation's data with every 0xFF doubled, framed by IAC SB, IAC SE.
std::string subnegotiation(uint8_t option, const std::string& data) {
  std::string out{char(IAC), char(SB), char(option)};
  for (char c : data) {
    out += c;
    if (uint8_t(c) == IAC) out += char(IAC);
  }
  return out + char(IAC) + char(SE);
}

}  // namespace

TelnetCodec::TelnetCodec(TelnetTerminal terminal) : terminal_(std::move(terminal)) {}

std::string TelnetCodec::start() {
  state_ = State::data;
  for (Option& o : ours_) o = Option::off;
  for (Option& o : servers_) o = Option::off;
  subnegotiation_.clear();
  types_told_ = 0;
  if (!is_terminal()) return "";
  // A serial cable carries eight bits: ask for binary both ways.
  ours_[BINARY] = servers_[BINARY] = Option::asked;
  return command(WILL, BINARY) + command(DO, BINARY);
}

void TelnetCodec::data_byte(uint8_t byte, std::string& data) {
  if (byte == IAC) {
    state_ = State::command;
    return;
  }
  data += char(byte);
  state_ = byte == '\r' && !servers_on(BINARY) ? State::after_cr : State::data;
}

// Answers only what changes an option's state, so that two sides that
// agree never send each other the same request again.
void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::string& reply) {
  const bool about_us = verb == DO || verb == DONT;
  Option& state = about_us ? ours_[option] : servers_[option];
  const bool wanted = verb == DO || verb == WILL;
  const bool agreeable = is_terminal() && (about_us ? we_agree_to(option) : server_may(option));
  if (wanted && agreeable) {
    if (state == Option::off) reply += command(about_us ? WILL : DO, option);
    if (state != Option::on) {
      state = Option::on;
      if (about_us) option_turned_on(option, reply);
    }
  } else if (wanted) {
    reply += command(about_us ? WONT : DONT, option);
  } else {
    if (state == Option::on) reply += command(about_us ? WONT : DONT, option);
    state = Option::off;
  }
}

void TelnetCodec::option_turned_on(uint8_t option, std::string& reply) {
  if (option == WINDOW_SIZE) reply += window_size();
}

std::string TelnetCodec::window_size() const {
  const std::string size{char(terminal_.columns >> 8), char(terminal_.columns & 0xFF),
                         char(terminal_.rows >> 8), char(terminal_.rows & 0xFF)};
  return subnegotiation(WINDOW_SIZE, size);
}

void TelnetCodec::subnegotiation_ended(std::string& reply) {
  const std::string request = subnegotiation_;
  subnegotiation_.clear();
  if (request.size() < 2 || uint8_t(request[0]) != TERMINAL_TYPE ||
      uint8_t(request[1]) != TYPE_SEND || !ours_on(TERMINAL_TYPE) || terminal_.types.empty()) {
    return;
  }
  const std::string& type = terminal_.types[types_told_];
  if (types_told_ + 1 < terminal_.types.size()) ++types_told_;
  reply += subnegotiation(TERMINAL_TYPE, std::string(1, char(TYPE_IS)) + type);
}

void TelnetCodec::decode(uint8_t byte, std::string& data, std::string& reply) {
  switch (state_) {
    case State::data:
      data_byte(byte, data);
      return;
    case State::after_cr:
      // CR NUL is a bare CR: the NUL only says that no LF follows.
      if (byte == 0) {
        state_ = State::data;
        return;
      }
      data_byte(byte, data);
      return;
    case State::command:
      if (byte == IAC) {
        data += char(IAC);
        state_ = State::data;
      } else if (byte == DO || byte == DONT || byte == WILL || byte == WONT) {
        verb_ = byte;
        state_ = State::option;
      } else if (byte == SB) {
        subnegotiation_.clear();
        state_ = State::subnegotiation;
      } else {
        state_ = State::data;  // NOP, GA, AYT and the like: nothing to do
      }
      return;
    case State::option:
      negotiate(verb_, byte, reply);
      state_ = State::data;
      return;
    case State::subnegotiation:
      if (byte == IAC) {
        state_ = State::subnegotiation_iac;
      } else if (subnegotiation_.size() < kMaxSubnegotiation) {
        subnegotiation_ += char(byte);
      }
      return;
    case State::subnegotiation_iac:
      if (byte == SE) {
        state_ = State::data;
        subnegotiation_ended(reply);
        return;
      }
      // IAC IAC is a 0xFF of the subnegotiation's data.
      if (byte == IAC && subnegotiation_.size() < kMaxSubnegotiation) subnegotiation_ += char(IAC);
      state_ = State::subnegotiation;
      return;
  }
}

void TelnetCodec::encode(uint8_t byte, std::string& out) const {
  out += char(byte);
  if (byte == IAC) out += char(IAC);
  if (byte == '\r' && !ours_on(BINARY)) out += char(0);
}

}  // namespace host
