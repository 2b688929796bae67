// The common half of the endpoints backed by a descriptor (a pty, a socket,
// a serial device): output is queued and written without blocking on every
// send and receive call, so a slow far end never stalls the machine; input
// is read without waiting. When the far end goes away (the command exited,
// the peer closed) the descriptor is closed and the line goes quiet:
// receive() returns -1 and poll_fd() -1. A far end that can no longer be
// written to is still read to its end first: what it sent before it went
// arrives even when the program spoke after it had gone.
//
// Input is read a block at a time, when the last block's bytes have all
// been taken, and handed out one byte per receive() call as the UART takes
// them at the line's pace. While bytes of a block are waiting, poll_fd()
// offers no descriptor: there is nothing new to wake the machine for until
// the UART asks for the next byte, which its own timer tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/cables/line_endpoint.h"

namespace host {

class BufferedLine : public platform::LineEndpoint {
 public:
  BufferedLine() = default;
  ~BufferedLine() override;
  BufferedLine(const BufferedLine&) = delete;
  BufferedLine& operator=(const BufferedLine&) = delete;

  void send(uint8_t byte) override;
  int receive() override;
  int poll_fd() const override;

  bool connected() const { return fd_ >= 0; }
  // True while a non-blocking connect is under way; once it is over,
  // connected() says whether it succeeded.
  bool connecting();
  // True when the far end has closed its side of the connection (or the
  // line is gone), even while bytes it sent before are still to be read.
  bool far_end_closed() const;
  // True when bytes from the far end are waiting, read or not.
  bool bytes_waiting() const;

  // In the fast clock a line's bytes leave a few microseconds of host time
  // apart, and a write() each would be most of what a transfer costs the
  // host. Held, they are written when the line is next read (the UART asks
  // at every host turn, ten milliseconds of virtual time apart, and as
  // soon as its receiver is free), when a block of them has gathered, and
  // before the line's controls change or it closes. The far end sees the
  // same bytes in the same order; virtual time has no bearing on when a
  // process at the far end reads them.
  void hold_output(bool held) { held_ = held; }

 protected:
  // Takes ownership of `fd` (made non-blocking and close-on-exec). With
  // `connect_pending`, a non-blocking connect() is still under way.
  void attach_fd(int fd, bool connect_pending = false);
  // Closes the descriptor; what was queued either way is dropped.
  void detach_fd();
  int fd() const { return fd_; }
  // Writes what is held (hold_output): before a control change that the
  // far end would otherwise see ahead of bytes sent before it.
  void write_held() {
    if (held_) flush();
  }

  // Bytes from the descriptor, to be turned into line bytes with deliver()
  // and, for a protocol, answers with answer().
  virtual void decode(const uint8_t* data, size_t size);
  // A line byte as it goes out on the descriptor.
  virtual void encode(uint8_t byte, std::string& out);
  // The far end went away on its own (the descriptor is already closed).
  virtual void far_end_gone() {}
  // A non-blocking connect failed (the descriptor is already closed); a
  // line with another address to try attaches its next attempt here.
  virtual void connect_failed() {}

  // The program writes a NUL when it opens the port, to settle the UART.
  // A line that leads to a login shell drops the NULs that come before any
  // other byte: their echo would show as ^@ at the first prompt.
  void drop_opening_nuls() { dropping_opening_nuls_ = true; }

  void deliver(uint8_t byte) { inbox_.push_back(byte); }
  void answer(const std::string& bytes);

 private:
  // More than this waiting for a far end that does not read is dropped.
  static constexpr size_t kMaxQueued = 1 << 20;
  // The most read from the descriptor at once.
  static constexpr size_t kReadBlock = 4096;
  // Held output is written once this much has gathered.
  static constexpr size_t kHeldBlock = 1024;

  bool connection_ready();
  void flush();
  void fill();
  void gone();

  int fd_ = -1;
  bool connect_pending_ = false;
  bool is_socket_ = false;
  bool deaf_ = false;  // a write failed: the far end reads no more
  bool dropping_opening_nuls_ = false;
  bool held_ = false;
  std::string outbox_;
  std::deque<uint8_t> inbox_;
};

}  // namespace host
