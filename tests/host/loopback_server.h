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

// A socket listening on 127.0.0.1, on a port the kernel picks.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
    listen(fd_, backlog);
    socklen_t length = sizeof address_;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
  }
  ~LoopbackListener() { stop(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int fd() const { return fd_; }
  const sockaddr_in& address() const { return address_; }
  int port() const { return ntohs(address_.sin_port); }
  std::string where() const { return "127.0.0.1:" + std::to_string(port()); }

  // Closes the socket, so that the port refuses connections.
  void stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  sockaddr_in address_{};
};

class LoopbackServer {
 public:
  ~LoopbackServer() { drop(); }

  int port() const { return listener_.port(); }
  std::string where() const { return listener_.where(); }

  // Waits for the next connection; false when none came in time.
  bool accept_one(int patience_ms = 5000) {
    drop();
    pollfd p{listener_.fd(), POLLIN, 0};
    if (poll(&p, 1, patience_ms) != 1) return false;
    client_ = accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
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
  void stop_listening() { listener_.stop(); }

 private:
  LoopbackListener listener_{4};
  int client_ = -1;
};

// A port on 127.0.0.1 that never answers a call: its listener's queue is
// held full by connections nobody accepts, so the kernel drops a new
// caller's SYNs and the caller's connect stays in progress, as with a host
// that is switched off.
class SilentServer {
 public:
  SilentServer() {
    const sockaddr_in& address = listener_.address();
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      (void)connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
  }
  ~SilentServer() {
    for (int filler : fillers_) close(filler);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string where() const { return listener_.where(); }

 private:
  LoopbackListener listener_{0};
  int fillers_[2] = {-1, -1};
};

}  // namespace host_test
