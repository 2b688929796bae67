// The line trace (--trace=FILE): every byte over a line in both directions
// and every change of its control lines, speed and modem state, with the
// machine's time, as plain text. One line a record:
//
//   START END PORT KIND DETAIL
//
// START and END are seconds on the virtual clock. KIND "tx" (program to
// line) and "rx" (line to program) are runs of bytes sent one straight
// after another: START is the first byte's time, END the last's, DETAIL
// the bytes in hex and then, between bars, as text with '.' for anything
// not printable. Every other KIND is one event, END equal to START:
// "dtr on|off", "rts on|off", "break on|off", "speed BITS", "modem STATE",
// and on a noisy line "noise tx|rx DAMAGE" (flipped, dropped, doubled,
// preceded): the bytes recorded are those the program sent and received,
// so a "noise tx" follows the sent byte it damaged on the way out and a
// "noise rx" comes before the received bytes it made.
// A run ends at 16 bytes, a turn of direction, any event, or a pause longer
// than two characters' time. Lines without a trace are not wrapped, so it
// costs nothing when off.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/lines/line_clock.h"
#include "platform/cables/line_endpoint.h"

namespace host {

// The file both ports' records go to, each written when it is complete.
class TraceFile {
 public:
  // HostError when the file cannot be written.
  TraceFile(const std::string& path, const LineClock& clock);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  int64_t now_ns() const { return clock_.now_ns(); }
  void write(int64_t start_ns, int64_t end_ns, const std::string& port, const std::string& what);

 private:
  std::FILE* file_;
  const LineClock& clock_;
};

class TracedLine : public platform::LineEndpoint {
 public:
  TracedLine(std::unique_ptr<platform::LineEndpoint> line, std::string port, TraceFile& trace);
  ~TracedLine() override;

  void send(uint8_t byte) override;
  int receive() override;
  void set_dtr(bool raised) override;
  void set_rts(bool raised) override;
  void set_break(bool on) override;
  void set_speed(uint32_t bits_per_second) override;
  int poll_fd() const override { return line_->poll_fd(); }

 private:
  enum class Direction { tx, rx };
  void byte(Direction direction, uint8_t value);
  void event(const std::string& what);
  void end_run();

  std::unique_ptr<platform::LineEndpoint> line_;
  std::string port_;
  TraceFile& trace_;
  int64_t character_ns_ = 10'000'000'000 / 1200;

  std::string run_;
  Direction run_direction_ = Direction::tx;
  int64_t run_start_ns_ = 0;
  int64_t run_last_ns_ = 0;
};

}  // namespace host
