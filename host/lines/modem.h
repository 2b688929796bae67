// A Hayes-style modem at the end of the line (modem, modem:PHONEBOOK). In
// command mode the program's bytes are AT commands and the modem answers
// with result codes; a dial (ATDT HOST:PORT, or a number from the
// phonebook) makes a TCP call that speaks TELNET as a telnet: line does
// (the same client: the server echoes and is told the terminal type and
// the screen's size), or raw TCP when the address is written
// tcp:HOST:PORT; it is CONNECTed once the connection has held for S9, and
// BUSY when the far end hangs up before that without a word. Online, bytes
// pass both ways until the escape (guard time, three escape characters,
// guard time) returns to command mode with the call held (ATO goes back,
// ATH hangs up), the far end hangs up (NO CARRIER) or the program drops
// DTR (AT&D says what that does). With a listening port, an incoming TCP
// connection rings; ATA or S0 rings answer it, and a caller who hangs up
// first stops the ringing; the modem's side of such a call refuses every
// TELNET option. A modem in a call or off hook (ATH1) hangs up on a second
// caller at once, who sees BUSY. Times are on the machine's virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/lines/endpoint_socket.h"
#include "host/lines/line_clock.h"
#include "host/lines/modem_commands.h"
#include "host/lines/telnet_codec.h"
#include "platform/cables/line_endpoint.h"

namespace host {

struct ModemConfig {
  std::string phonebook_path;  // empty: dial addresses only
  std::string listen;          // "PORT" or "tcp:PORT"; empty: no incoming calls
  // What a dialed TELNET call tells the server, as a telnet: line tells
  // it; without a terminal type the call is a plain cable.
  TelnetTerminal terminal = {};
};

// The phonebook's lines: "NUMBER ADDRESS", # starts a comment; a number is
// its digits, whatever punctuation it is written with. HostError when the
// file cannot be read or a line is malformed.
std::map<std::string, std::string> load_phonebook(const std::string& path);
// The digits of a telephone number ("555-1234" -> "5551234").
std::string number_digits(const std::string& number);

class ModemEndpoint : public platform::LineEndpoint {
 public:
  // HostError when the phonebook cannot be read or the port not listened on.
  ModemEndpoint(ModemConfig config, const LineClock& clock);
  ~ModemEndpoint() override;

  void send(uint8_t byte) override;
  int receive() override;
  void set_dtr(bool raised) override;
  void set_speed(uint32_t bits_per_second) override { bits_per_second_ = bits_per_second; }
  int poll_fd() const override;

  enum class State { command, dialing, ringing, online, online_command };
  State state() const { return state_; }
  // Tells `observer` of every change of state (for the line trace).
  void on_state_change(std::function<void(State)> observer) { state_observer_ = std::move(observer); }
  // The TCP port incoming calls come to; 0 when not listening.
  int listening_port() const { return listening_port_; }

 private:
  void command_byte(uint8_t byte);
  void run_line(const std::string& line);
  void dial(const std::string& target);
  void answer();
  void go_online();
  void hang_up();
  void set_state(State state);
  void say(ModemResult result);
  void show(const std::string& text);

  // What happens with time and the network: the escape's closing guard
  // time, a dial finishing, an incoming call ringing, the call ending.
  void advance();
  void dialing(int64_t now_ns);
  void escape_in_progress(uint8_t byte);
  void take_incoming_call();
  void ring();

  ModemConfig config_;
  const LineClock& clock_;
  std::map<std::string, std::string> phonebook_;
  ModemSettings settings_;
  State state_ = State::command;
  std::function<void(State)> state_observer_;
  uint32_t bits_per_second_ = 1200;
  bool dtr_raised_ = false;

  std::string command_;       // the command line being typed, after "AT"
  bool typing_ = false;       // "AT" came: command_ is being typed
  bool heard_a_ = false;      // an 'A' came: a 'T' starts a command
  std::string last_command_;  // for A/
  std::string to_program_;    // echo and results, before the call's bytes

  std::unique_ptr<SocketEndpoint> call_;
  int64_t dial_deadline_ns_ = 0;
  int64_t carrier_since_ns_ = -1;  // when the dialed connection was made
  bool off_hook_ = false;          // ATH1: callers find the line busy

  int listen_fd_ = -1;
  int listening_port_ = 0;
  bool listen_telnet_ = true;
  int64_t next_ring_ns_ = 0;

  // The escape: when the program last sent a byte online, how many escape
  // characters in a row came after a guard time's silence.
  int64_t last_sent_ns_ = 0;
  int escape_count_ = 0;
};

}  // namespace host
