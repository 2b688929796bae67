// A TCP server on 127.0.0.1 for tests of the socket lines: it accepts one
// connection at a time and reads and writes it with bounded waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace host_test {

class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackServer() {
    drop();
    close(listener_);
  }

  int port() const { return port_; }
  std::string where() const { return "127.0.0.1:" + std::to_string(port_); }

  // Waits for the next connection; false when none came in time.
  bool accept_one(int patience_ms = 5000) {
    drop();
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, patience_ms) != 1) return false;
    client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }

  void say(const std::string& bytes) { (void)!write(client_, bytes.data(), bytes.size()); }

  // The accepted connection, for a peer of its own (a thread that floods it).
  int connection() const { return client_; }

  // Reads until `count` bytes have come, the peer closes, or time is up.
  std::string hear(size_t count, int patience_ms = 5000) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      pollfd p{client_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, int(left)) != 1) break;
      char block[1024];
      const ssize_t n = read(client_, block, std::min(sizeof block, count - got.size()));
      if (n <= 0) break;
      got.append(block, size_t(n));
    }
    return got;
  }

  // True when the peer closed its end (within the time).
  bool hears_close(int patience_ms = 5000) {
    pollfd p{client_, POLLIN, 0};
    if (poll(&p, 1, patience_ms) != 1) return false;
    char byte;
    return read(client_, &byte, 1) == 0;
  }

  void drop() {
    if (client_ >= 0) close(client_);
    client_ = -1;
  }

  // Stops listening, so that the port refuses connections.
  void stop_listening() {
    close(listener_);
    listener_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that never answers a call: its listener's queue is
// held full by connections nobody accepts, so the kernel drops a new
// caller's SYNs and the caller's connect stays in progress, as with a host
// that is switched off.
class SilentServer {
 public:
  SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      (void)connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~SilentServer() {
    for (int filler : fillers_) close(filler);
    close(listener_);
  }

  std::string where() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int fillers_[2] = {-1, -1};
  int port_ = 0;
};

}  // namespace host_test
