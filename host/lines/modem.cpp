#include "host/lines/modem.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/host_error.h"

namespace host {
namespace {

constexpr int64_t kRingInterval_ns = 6'000'000'000;
constexpr int64_t kSecond_ns = 1'000'000'000;
constexpr size_t kLongestCommand = 255;

bool starts_with_nocase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(uint8_t(text[i])) != prefix[i]) return false;
  }
  return true;
}

// "tcp:HOST:PORT" is a raw call, "telnet:HOST:PORT" or "HOST:PORT" a
// TELNET one, whose client tells the server of `terminal`. HostError when
// the address is malformed.
SocketSettings call_settings(std::string address, const TelnetTerminal& terminal = {}) {
  SocketSettings call;
  call.telnet = true;
  call.terminal = terminal;
  if (starts_with_nocase(address, "tcp:")) {
    call.telnet = false;
    call.terminal = {};
    address.erase(0, 4);
  } else if (starts_with_nocase(address, "telnet:")) {
    address.erase(0, 7);
  }
  split_host_port(address, call.host, call.port);
  return call;
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// A listening socket on every address (IPv6 and IPv4) at `port`, 0 for
// any free port.
int listen_on(int port, std::string& error) {
  for (int family : {AF_INET6, AF_INET}) {
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const int one = 1, zero = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage address{};
    socklen_t length;
    if (family == AF_INET6) {
      setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_any;
      a->sin6_port = htons(uint16_t(port));
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_ANY);
      a->sin_port = htons(uint16_t(port));
      length = sizeof *a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
      return fd;
    }
    error = std::strerror(errno);
    close(fd);
  }
  return -1;
}

int bound_port(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

std::string number_digits(const std::string& number) {
  std::string digits;
  for (char c : number) {
    if (std::isdigit(uint8_t(c))) digits += c;
  }
  return digits;
}

std::map<std::string, std::string> load_phonebook(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw HostError("cannot read the phonebook " + path);
  std::map<std::string, std::string> book;
  std::string line;
  for (int line_number = 1; std::getline(file, line); ++line_number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string number, address, extra;
    if (!(words >> number)) continue;
    const std::string digits = number_digits(number);
    if (!(words >> address) || (words >> extra) || digits.empty()) {
      throw HostError(path + ":" + std::to_string(line_number) + ": want NUMBER HOST:PORT");
    }
    call_settings(address);  // a malformed address is reported now
    book[digits] = address;
  }
  return book;
}

ModemEndpoint::ModemEndpoint(ModemConfig config, const LineClock& clock)
    : config_(std::move(config)), clock_(clock) {
  if (!config_.phonebook_path.empty()) phonebook_ = load_phonebook(config_.phonebook_path);
  if (!config_.listen.empty()) {
    std::string port = config_.listen;
    if (starts_with_nocase(port, "tcp:")) {
      listen_telnet_ = false;
      port.erase(0, 4);
    }
    const bool numeric = !port.empty() && port.size() <= 5 &&
        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric || std::stoi(port) > 65535) {
      throw HostError("--listen wants a port from 0 to 65535, not '" + config_.listen + "'");
    }
    std::string error;
    listen_fd_ = listen_on(std::stoi(port), error);
    if (listen_fd_ < 0) throw HostError("cannot listen on port " + port + ": " + error);
    listening_port_ = bound_port(listen_fd_);
  }
}

ModemEndpoint::~ModemEndpoint() {
  if (listen_fd_ >= 0) close(listen_fd_);
}

// --- from the program -------------------------------------------------------------

void ModemEndpoint::send(uint8_t byte) {
  advance();
  switch (state_) {
    case State::online:
      escape_in_progress(byte);
      call_->send(byte);
      break;
    case State::dialing:
      // A key while dialing gives up the call.
      hang_up();
      say(ModemResult::no_carrier);
      break;
    case State::command:
    case State::ringing:
    case State::online_command:
      command_byte(byte);
      break;
  }
}

// Counts escape characters: the first after a guard time's silence, each
// next one within a guard time of the one before. The escape is complete
// when the third is followed by a guard time's silence (see advance()).
void ModemEndpoint::escape_in_progress(uint8_t byte) {
  const int64_t now_ns = clock_.now_ns();
  const bool after_silence = now_ns - last_sent_ns_ >= settings_.guard_ns();
  last_sent_ns_ = now_ns;
  if (byte != settings_.s[2] || settings_.s[2] > 127) {
    escape_count_ = 0;
  } else if (escape_count_ == 0 || escape_count_ >= 3) {
    escape_count_ = after_silence ? 1 : 0;
  } else {
    escape_count_ = after_silence ? 1 : escape_count_ + 1;
  }
}

// Command mode: "AT" starts a command line, the end-of-line character runs
// it, backspace takes back a character; "A/" runs the last line again.
void ModemEndpoint::command_byte(uint8_t byte) {
  if (settings_.echo) to_program_ += char(byte);
  if (!typing_) {
    const char c = char(std::toupper(byte));
    if (heard_a_ && c == 'T') {
      typing_ = true;
      command_.clear();
    } else if (heard_a_ && c == '/') {
      run_line(last_command_);
    }
    heard_a_ = c == 'A';
    return;
  }
  if (byte == settings_.s[3]) {
    typing_ = false;
    heard_a_ = false;
    last_command_ = command_;
    run_line(command_);
  } else if (byte == settings_.s[5]) {
    if (!command_.empty()) command_.pop_back();
  } else if (byte >= ' ' && command_.size() < kLongestCommand) {
    command_ += char(byte);
  }
}

void ModemEndpoint::run_line(const std::string& line) {
  const ModemCommand command = run_command_line(line, settings_);
  show(command.info);
  if (command.error) return say(ModemResult::error);
  switch (command.action) {
    case ModemCommand::Action::none: return say(ModemResult::ok);
    case ModemCommand::Action::dial: return dial(command.dial);
    case ModemCommand::Action::answer: return answer();
    case ModemCommand::Action::go_online:
      if (state_ != State::online_command) return say(ModemResult::no_carrier);
      set_state(State::online);
      escape_count_ = 0;
      last_sent_ns_ = clock_.now_ns();
      return say(ModemResult::connect);
    case ModemCommand::Action::hang_up:
      hang_up();
      return say(ModemResult::ok);
    case ModemCommand::Action::off_hook:
      hang_up();
      off_hook_ = true;
      return say(ModemResult::ok);
    case ModemCommand::Action::reset:
      hang_up();
      settings_ = ModemSettings();
      return say(ModemResult::ok);
  }
}

void ModemEndpoint::dial(const std::string& target) {
  if (state_ == State::online_command) return say(ModemResult::error);  // ATH first
  if (state_ == State::ringing) hang_up();
  std::string address = target;
  if (target.find(':') == std::string::npos) {
    const auto entry = phonebook_.find(number_digits(target));
    if (entry == phonebook_.end()) return say(ModemResult::no_carrier);
    address = entry->second;
  }
  SocketSettings settings;
  try {
    settings = call_settings(address, config_.terminal);
  } catch (const HostError&) {
    return say(ModemResult::error);
  }
  call_ = SocketEndpoint::start(settings, nullptr);
  if (!call_) return say(ModemResult::no_carrier);
  set_state(State::dialing);
  dial_deadline_ns_ = clock_.now_ns() + int64_t(settings_.s[7]) * kSecond_ns;
  carrier_since_ns_ = -1;
}

void ModemEndpoint::answer() {
  if (state_ != State::ringing) return say(ModemResult::no_carrier);
  go_online();
}

void ModemEndpoint::go_online() {
  set_state(State::online);
  escape_count_ = 0;
  last_sent_ns_ = clock_.now_ns();
  say(ModemResult::connect);
}

void ModemEndpoint::hang_up() {
  call_.reset();
  off_hook_ = false;
  set_state(State::command);
  escape_count_ = 0;
}

void ModemEndpoint::set_state(State state) {
  if (state == state_) return;
  state_ = state;
  if (state_observer_) state_observer_(state_);
}

void ModemEndpoint::say(ModemResult result) {
  show(result_text(result, bits_per_second_, settings_));
}

void ModemEndpoint::show(const std::string& text) { to_program_ += text; }

void ModemEndpoint::set_dtr(bool raised) {
  const bool dropped = dtr_raised_ && !raised;
  dtr_raised_ = raised;
  if (!dropped || settings_.dtr_drop == DtrDrop::ignore) return;
  const bool in_call = state_ == State::online || state_ == State::online_command;
  if (settings_.dtr_drop == DtrDrop::command_mode) {
    if (state_ == State::online) {
      set_state(State::online_command);
      say(ModemResult::ok);
    }
    return;
  }
  if (state_ != State::command) hang_up();
  if (settings_.dtr_drop == DtrDrop::reset) settings_ = ModemSettings();
  if (in_call) say(ModemResult::no_carrier);
}

// --- to the program -----------------------------------------------------------------

void ModemEndpoint::advance() {
  const int64_t now_ns = clock_.now_ns();
  switch (state_) {
    case State::online:
      if (escape_count_ == 3 && now_ns - last_sent_ns_ >= settings_.guard_ns()) {
        escape_count_ = 0;
        set_state(State::online_command);
        say(ModemResult::ok);
      }
      break;
    case State::dialing:
      dialing(now_ns);
      break;
    case State::ringing:
      if (call_->far_end_closed()) {
        hang_up();  // the caller gave up: the ringing stops
      } else if (now_ns >= next_ring_ns_) {
        ring();
      }
      break;
    case State::command:
    case State::online_command:
      break;
  }
  if (listen_fd_ >= 0 && readable(listen_fd_)) take_incoming_call();
}

// A dial is answered once the connection is made and has held for the
// carrier wait (S9). A far end that hangs up within that time without a
// word is busy: that is how a modem already in a call, or off hook,
// turns a caller away (see take_incoming_call()). One that spoke first
// is a call, however short.
void ModemEndpoint::dialing(int64_t now_ns) {
  if (call_->connecting()) {
    if (now_ns >= dial_deadline_ns_) {
      hang_up();
      say(ModemResult::no_answer);
    }
    return;
  }
  if (!call_->connected()) {  // refused, or no route
    hang_up();
    return say(ModemResult::no_carrier);
  }
  if (carrier_since_ns_ < 0) carrier_since_ns_ = now_ns;
  const bool far_end_closed = call_->far_end_closed();
  if (far_end_closed && !call_->bytes_waiting()) {
    hang_up();
    say(ModemResult::busy);
  } else if (far_end_closed || now_ns - carrier_since_ns_ >= settings_.carrier_wait_ns()) {
    go_online();
  }
}

// A call coming in rings at once and then every few seconds. One that
// comes while the modem is in a call, dialing, ringing already or off hook
// is hung up on at once, which the caller's modem takes for BUSY.
void ModemEndpoint::take_incoming_call() {
  const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  if (state_ != State::command || off_hook_) {
    close(fd);
    return;
  }
  call_ = std::make_unique<SocketEndpoint>(fd, SocketSettings{"", "", listen_telnet_});
  set_state(State::ringing);
  settings_.s[1] = 0;
  ring();
}

void ModemEndpoint::ring() {
  settings_.s[1] = uint8_t(std::min(settings_.s[1] + 1, 255));
  say(ModemResult::ring);
  next_ring_ns_ = clock_.now_ns() + kRingInterval_ns;
  if (settings_.s[0] > 0 && settings_.s[1] >= settings_.s[0]) go_online();
}

int ModemEndpoint::receive() {
  advance();
  if (to_program_.empty() && state_ == State::online) {
    const int byte = call_->receive();
    if (byte >= 0) return byte;
    if (!call_->connected()) {
      hang_up();
      say(ModemResult::no_carrier);
    }
  }
  if (to_program_.empty()) return -1;
  const uint8_t byte = uint8_t(to_program_.front());
  to_program_.erase(0, 1);
  return byte;
}

int ModemEndpoint::poll_fd() const {
  if (!to_program_.empty()) return -1;  // the UART's timer takes them
  if (state_ == State::online) return call_->poll_fd();
  if (state_ == State::command && listen_fd_ >= 0) return listen_fd_;
  return -1;
}

}  // namespace host
