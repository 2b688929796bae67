/*
 * Runs a line over a non-blocking TCP socket. connect_now() looks the host up and queues its
 * addresses in untried_; try_addresses() takes them in order until one connects or is under way,
 * then passes the descriptor to attach_fd(). The public constructor waits for the outcome, while
 * start() and a DTR reconnect do not. Bytes in both directions go through decode() and encode(),
 * which use the codec only when settings_.telnet is set.
 */
#include "host/lines/endpoint_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/host_error.h"

namespace host {
namespace {

constexpr int kConnectWaitMs = 10'000;

// Waits for a non-blocking connect to finish; 0 or the errno it failed with.
int finish_connect(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&p, 1, kConnectWaitMs);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return ETIMEDOUT;
  // The socket becomes writable when the connect ends, whether it succeeded or failed, so SO_ERROR
  // has to tell which.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

void split_host_port(const std::string& text, std::string& host, std::string& port) {
  size_t colon;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      throw HostError("'" + text + "' is not [ADDRESS]:PORT");
    }
    // For "[::1]:23" the bracket closes at 4, so three characters from 1 give "::1", and the colon
    // at 5 leaves "23" as the port.
    host = text.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string::npos) throw HostError("'" + text + "' is not HOST:PORT");
    host = text.substr(0, colon);
  }
  port = text.substr(colon + 1);
  if (host.empty() || port.empty()) throw HostError("'" + text + "' is not HOST:PORT");
  // A number is a TCP port; anything else a service name such as "telnet".
  if (std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Five digits at most reach stoul(), so it cannot overflow. A longer number becomes 0, which
    // the range check refuses, even for "000080".
    const unsigned long number = port.size() <= 5 ? std::stoul(port) : 0;
    if (number < 1 || number > 65535) throw HostError("port " + port + " is not from 1 to 65535");
  }
}

SocketEndpoint::SocketEndpoint(SocketSettings settings)
    : settings_(std::move(settings)), codec_(settings_.terminal) {
  if (settings_.telnet && codec_.is_terminal()) drop_opening_nuls();
  std::string error;
  if (!connect_now(true, &error)) {
    throw HostError("cannot connect to " + settings_.host + ":" + settings_.port + ": " + error);
  }
}

SocketEndpoint::SocketEndpoint(int connected_fd, SocketSettings settings)
    : settings_(std::move(settings)), codec_(settings_.terminal) {
  attach_fd(connected_fd);
}

SocketEndpoint::SocketEndpoint(Unconnected, SocketSettings settings)
    : settings_(std::move(settings)), codec_(settings_.terminal) {}

std::unique_ptr<SocketEndpoint> SocketEndpoint::start(SocketSettings settings, std::string* error) {
  // The constructor taking Unconnected is private, out of make_unique's reach, hence the plain
  // new.
  std::unique_ptr<SocketEndpoint> line(new SocketEndpoint(Unconnected{}, std::move(settings)));
  if (!line->connect_now(false, error)) return nullptr;
  return line;
}

bool SocketEndpoint::connect_now(bool wait, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  const int found = getaddrinfo(settings_.host.c_str(), settings_.port.c_str(), &hints, &addresses);
  if (found != 0) {
    if (error) *error = gai_strerror(found);
    return false;
  }
  untried_.clear();
  for (addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
    Address address{a->ai_family, a->ai_socktype, a->ai_protocol, {}, a->ai_addrlen};
    // The address is copied because freeaddrinfo() releases the list, while untried_ may be needed
    // long after this call.
    std::memcpy(&address.address, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof address.address));
    untried_.push_back(address);
  }
  freeaddrinfo(addresses);
  return try_addresses(wait, error);
}

bool SocketEndpoint::try_addresses(bool wait, std::string* error) {
  while (!untried_.empty()) {
    // An address leaves the queue before its attempt, so when connect_failed() comes back here it
    // goes on to the next one instead of repeating the one that failed.
    const Address a = untried_.front();
    untried_.erase(untried_.begin());
    const int fd = socket(a.family, a.type | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol);
    if (fd < 0) continue;
    const int one = 1;
    // Turns off Nagle's algorithm, so that single typed characters are not kept back to be joined
    // with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int result =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0 ? 0 : errno;
    if (result == EINPROGRESS && wait) result = finish_connect(fd);
    if (result == 0 || result == EINPROGRESS) {
      attach_fd(fd, result == EINPROGRESS);
      if (settings_.telnet) answer(codec_.start());
      // Once connected, the other addresses are no longer wanted. While the attempt is still under
      // way they stay queued for connect_failed().
      if (result == 0) untried_.clear();
      return true;
    }
    if (error) *error = std::strerror(result);
    close(fd);
  }
  return false;
}

// A name with several addresses (localhost as ::1 and 127.0.0.1) may
// listen on only one of them: a refused attempt goes on to the next.
void SocketEndpoint::connect_failed() { try_addresses(false, nullptr); }

// A drop counts only after DTR has been raised once, so lowering it beforehand leaves the first
// connection up. Only a raise that follows such a drop reconnects, and only when nothing is
// connected; repeating the same level changes nothing.
void SocketEndpoint::set_dtr(bool raised) {
  if (raised) {
    if (dtr_raised_once_ && hung_up_ && !connected()) connect_now(false, nullptr);
    hung_up_ = false;
    dtr_raised_once_ = true;
  } else if (dtr_raised_once_ && !hung_up_) {
    hung_up_ = true;
    detach_fd();
  }
}

void SocketEndpoint::decode(const uint8_t* data, size_t size) {
  if (!settings_.telnet) return BufferedLine::decode(data, size);
  std::string line;
  std::string reply;
  // The whole block is decoded before anything is passed on: line bytes are delivered first, then
  // the collected replies go out in one answer().
  for (size_t i = 0; i < size; ++i) codec_.decode(data[i], line, reply);
  for (char c : line) deliver(uint8_t(c));
  if (!reply.empty()) answer(reply);
}

void SocketEndpoint::encode(uint8_t byte, std::string& out) {
  if (settings_.telnet) {
    codec_.encode(byte, out);
  } else {
    out += char(byte);
  }
}

}  // namespace host
