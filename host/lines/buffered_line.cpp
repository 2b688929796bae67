#include "host/lines/buffered_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

BufferedLine::~BufferedLine() { detach_fd(); }

void BufferedLine::attach_fd(int fd, bool connect_pending) {
  detach_fd();
  fd_ = fd;
  connect_pending_ = connect_pending;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  struct stat info {};
  is_socket_ = fstat(fd_, &info) == 0 && S_ISSOCK(info.st_mode);
}

void BufferedLine::detach_fd() {
  write_held();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  connect_pending_ = false;
  deaf_ = false;
  outbox_.clear();
  inbox_.clear();
}

void BufferedLine::gone() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  connect_pending_ = false;
  deaf_ = false;
  outbox_.clear();
  far_end_gone();
}

void BufferedLine::decode(const uint8_t* data, size_t size) {
  inbox_.insert(inbox_.end(), data, data + size);
}

void BufferedLine::encode(uint8_t byte, std::string& out) { out += char(byte); }

void BufferedLine::answer(const std::string& bytes) {
  if (fd_ < 0 || deaf_) return;
  if (outbox_.size() < kMaxQueued) outbox_ += bytes;
  flush();
}

bool BufferedLine::connection_ready() {
  if (fd_ < 0) return false;
  if (!connect_pending_) return true;
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) <= 0) return false;  // still connecting
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    gone();  // the connection failed: the line stays silent
    connect_failed();
    return false;
  }
  connect_pending_ = false;
  return true;
}

bool BufferedLine::connecting() { return !connection_ready() && fd_ >= 0; }

bool BufferedLine::far_end_closed() const {
  if (fd_ < 0) return true;
  if (connect_pending_) return false;
  // POLLRDHUP tells of the peer's FIN behind bytes not yet read.
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool BufferedLine::bytes_waiting() const {
  if (!inbox_.empty()) return true;
  int count = 0;
  return fd_ >= 0 && !connect_pending_ && ioctl(fd_, FIONREAD, &count) == 0 && count > 0;
}

void BufferedLine::flush() {
  while (!deaf_ && !outbox_.empty() && connection_ready()) {
    // send() on a socket, so that a peer that has gone raises no SIGPIPE.
    const ssize_t written = is_socket_
        ? ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
        : ::write(fd_, outbox_.data(), outbox_.size());
    if (written > 0) {
      outbox_.erase(0, size_t(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      // The far end takes nothing more, but what it sent before it went
      // is still to be read: the line goes quiet once that has come.
      deaf_ = true;
      outbox_.clear();
      return;
    }
  }
}

// One read of what is waiting, once the bytes of the last one are all
// taken. Bytes that decode to nothing (a protocol's own) leave the inbox
// empty, and the descriptor is polled again.
void BufferedLine::fill() {
  if (!inbox_.empty() || !connection_ready()) return;
  uint8_t block[kReadBlock];
  ssize_t n;
  do {
    n = ::read(fd_, block, sizeof block);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    decode(block, size_t(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    gone();  // end of file, or EIO from a pty whose command has exited
  }
}

void BufferedLine::send(uint8_t byte) {
  if (fd_ < 0) return;  // no one on the line: the byte is lost
  if (dropping_opening_nuls_ && byte == 0) return;
  dropping_opening_nuls_ = false;
  if (!deaf_ && outbox_.size() < kMaxQueued) encode(byte, outbox_);
  if (!held_ || outbox_.size() >= kHeldBlock) flush();
}

int BufferedLine::receive() {
  flush();
  fill();
  if (inbox_.empty()) return -1;
  const uint8_t byte = inbox_.front();
  inbox_.pop_front();
  return byte;
}

int BufferedLine::poll_fd() const { return inbox_.empty() ? fd_ : -1; }

}  // namespace host
