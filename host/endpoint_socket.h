// A TCP connection at the far end of the line, raw (tcp:HOST:PORT) or
// speaking TELNET as a terminal's client (telnet:HOST:PORT). Dropping DTR closes the connection;
// raising it again reconnects without waiting (a failed reconnect leaves
// the line silent). A peer that closes leaves the line quiet.
#pragma once

#include <memory>
#include <string>

#include "host/buffered_line.h"
#include "host/telnet_codec.h"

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

 private:
  struct Unconnected {};
  SocketEndpoint(Unconnected, SocketSettings settings);

  // Starts a non-blocking connect; false when no address could be tried.
  bool connect_now(bool wait, std::string* error);

  SocketSettings settings_;
  TelnetCodec codec_;
  bool dtr_raised_once_ = false;
  bool hung_up_ = false;
};

}  // namespace host
