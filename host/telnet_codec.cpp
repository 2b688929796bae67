/*
 * Strips TELNET framing from received bytes one at a time and adds it to sent ones. The decoder's
 * state lasts between calls, so a command or a CR NUL pair may be split across network reads.
 * Encoding keeps no state and does not disturb the decoder.
 */
#include "host/telnet_codec.h"

namespace host {

using namespace telnet;

void TelnetCodec::data_byte(uint8_t byte, std::string& data) {
  if (byte == IAC) {
    state_ = State::command;
    return;
  }
  data += char(byte);
  state_ = byte == '\r' ? State::after_cr : State::data;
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
        state_ = State::subnegotiation;
      } else {
        state_ = State::data;  // NOP, GA, AYT and the like: nothing to do
      }
      return;
    case State::option:
      // DONT and WONT get no answer, as every option is already off. Receiving 255 253 1 (DO 1)
      // puts 255 252 1 in `reply`.
      if (verb_ == DO) reply += {char(IAC), char(WONT), char(byte)};
      if (verb_ == WILL) reply += {char(IAC), char(DONT), char(byte)};
      state_ = State::data;
      return;
    case State::subnegotiation:
      if (byte == IAC) state_ = State::subnegotiation_iac;
      return;
    case State::subnegotiation_iac:
      // IAC IAC in here is a literal 255, so only IAC SE ends the skipping.
      state_ = byte == SE ? State::data : State::subnegotiation;
      return;
  }
}

void TelnetCodec::encode(uint8_t byte, std::string& out) {
  out += char(byte);
  if (byte == IAC) out += char(IAC);
  if (byte == '\r') out += char(0);
}

}  // namespace host
