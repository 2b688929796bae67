// A TCP connection at the far end of the line, raw (tcp:HOST:PORT) or
// speaking TELNET as a terminal's client (telnet:HOST:PORT). Dropping DTR closes the connection;
// raising it again reconnects without waiting (a failed reconnect leaves
// the line silent). A peer that closes leaves the line quiet.
#pragma once

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "host/lines/buffered_line.h"
#include "host/lines/telnet_codec.h"

namespace host {

struct SocketSettings {
  std::string host;
  std::string port;
  bool telnet = false;
  TelnetTerminal terminal = {};  // what telnet tells the server about the screen
};

// "HOST:PORT" or "[V6ADDR]:PORT"; HostError when malformed or when PORT is
// a number outside 1 to 65535 (a name is a service, such as "telnet").
void split_host_port(const std::string& text, std::string& host, std::string& port);

class SocketEndpoint : public BufferedLine {
 public:
  // Connects (waiting at most a few seconds); HostError when the host
  // cannot be reached.
  explicit SocketEndpoint(SocketSettings settings);
  // A connection made elsewhere (an accepted call); takes `connected_fd`.
  SocketEndpoint(int connected_fd, SocketSettings settings);
  // A connection started without waiting for it: connecting() until it is
  // made or has failed. Null when no address could be tried (`error` says
  // why).
  static std::unique_ptr<SocketEndpoint> start(SocketSettings settings, std::string* error);

  void set_dtr(bool raised) override;

 protected:
  void decode(const uint8_t* data, size_t size) override;
  void encode(uint8_t byte, std::string& out) override;
  void connect_failed() override;

 private:
  struct Unconnected {};
  SocketEndpoint(Unconnected, SocketSettings settings);

  // An address of the host, as getaddrinfo() gave it.
  struct Address {
    int family, type, protocol;
    sockaddr_storage address;
    socklen_t length;
  };

  // Starts a connect to the host's addresses in turn, without waiting
  // unless `wait`; false when no address could be tried.
  bool connect_now(bool wait, std::string* error);
  // Tries the addresses left, up to the first that connects or is under
  // way; an attempt under way that fails goes on with the next.
  bool try_addresses(bool wait, std::string* error);

  std::vector<Address> untried_;

  SocketSettings settings_;
  TelnetCodec codec_;
  bool dtr_raised_once_ = false;
  bool hung_up_ = false;
};

}  // namespace host
