/*
 * Writes a text trace of what crosses a line. TracedLine wraps an endpoint, gathers neighbouring
 * bytes of one direction into a run, and writes the run as one record through the TraceFile.
 * Control changes, noise and modem states are events, and each event closes the open run first so
 * that records keep their order.
 */
#include "host/lines/line_trace.h"

#include <cerrno>
#include <cstring>

#include "host/host_error.h"
#include "host/lines/line_noise.h"
#include "host/lines/modem.h"

namespace host {
namespace {

constexpr size_t kLongestRun = 16;

// The fraction is padded to nine digits, so 1'500'000'000 gives "1.500000000" and 5 gives
// "0.000000005".
std::string seconds(int64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                static_cast<long long>(ns % 1'000'000'000));
  return text;
}

// "Hi" and a carriage return give "48 69 0d |Hi.|". Going through uint8_t keeps bytes from 0x80 up
// from becoming negative indexes.
std::string run_detail(const std::string& run) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex, text;
  for (char c : run) {
    const uint8_t b = uint8_t(c);
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
    hex += ' ';
    text += b >= 0x20 && b < 0x7f ? c : '.';
  }
  return hex + "|" + text + "|";
}

const char* on_off(bool on) { return on ? "on" : "off"; }

const char* state_name(ModemEndpoint::State state) {
  switch (state) {
    case ModemEndpoint::State::command: return "command";
    case ModemEndpoint::State::dialing: return "dialing";
    case ModemEndpoint::State::ringing: return "ringing";
    case ModemEndpoint::State::online: return "online";
    case ModemEndpoint::State::online_command: return "online-command";
  }
  return "?";
}

}  // namespace

TraceFile::TraceFile(const std::string& path, const LineClock& clock)
    : file_(std::fopen(path.c_str(), "w")), clock_(clock) {
  // Throwing here means the destructor does not run, so fclose() is never given a null file. Mode
  // "w" has already emptied any existing file when the open succeeds.
  if (file_ == nullptr) throw HostError("cannot write the trace " + path + ": " + std::strerror(errno));
  std::fputs("# corvane line trace: START END PORT KIND DETAIL (seconds of machine time)\n", file_);
}

TraceFile::~TraceFile() { std::fclose(file_); }

void TraceFile::write(int64_t start_ns, int64_t end_ns, const std::string& port,
                      const std::string& what) {
  std::fprintf(file_, "%s %s %s %s\n", seconds(start_ns).c_str(), seconds(end_ns).c_str(),
               port.c_str(), what.c_str());
}

TracedLine::TracedLine(std::unique_ptr<platform::LineEndpoint> line, std::string port,
                       TraceFile& trace)
    : line_(std::move(line)), port_(std::move(port)), trace_(trace) {
  platform::LineEndpoint* endpoint = line_.get();
  // Noise may be wrapped around a modem, so that layer is taken off before looking for the modem;
  // otherwise its state changes would go unrecorded. Both callbacks hold this, so the object must
  // stay at its address while the line can call them.
  if (auto* noisy = dynamic_cast<NoisyLine*>(endpoint)) {
    noisy->on_damage = [this](const char* direction, const char* damage) {
      event(std::string("noise ") + direction + " " + damage);
    };
    endpoint = &noisy->inner();
  }
  if (auto* modem = dynamic_cast<ModemEndpoint*>(endpoint)) {
    modem->on_state_change([this](ModemEndpoint::State state) {
      event(std::string("modem ") + state_name(state));
    });
  }
}

// Writes the last run, which no later byte or event will close. The TraceFile must therefore
// outlive this object.
TracedLine::~TracedLine() { end_run(); }

void TracedLine::send(uint8_t value) {
  // Recorded before it is passed on, so an event that sending sets off appears after the run
  // holding this byte.
  byte(Direction::tx, value);
  line_->send(value);
}

int TracedLine::receive() {
  // Here the read comes first, so noise reported during it is written ahead of the byte. A result
  // of -1 is not recorded.
  const int value = line_->receive();
  if (value >= 0) byte(Direction::rx, uint8_t(value));
  return value;
}

void TracedLine::set_dtr(bool raised) {
  event(std::string("dtr ") + on_off(raised));
  line_->set_dtr(raised);
}

void TracedLine::set_rts(bool raised) {
  event(std::string("rts ") + on_off(raised));
  line_->set_rts(raised);
}

void TracedLine::set_break(bool on) {
  event(std::string("break ") + on_off(on));
  line_->set_break(on);
}

void TracedLine::set_speed(uint32_t bits_per_second) {
  event("speed " + std::to_string(bits_per_second));
  // Counts ten bits to a character: 9600 gives 1,041,666 ns. A speed of 0 would divide by zero, so
  // it keeps the previous time.
  if (bits_per_second > 0) character_ns_ = 10'000'000'000 / bits_per_second;
  line_->set_speed(bits_per_second);
}

// A run ends when the direction changes, when it holds kLongestRun bytes, or after a gap of more
// than two character times, 2,083,332 ns at 9600. The byte that ends a run starts the next one.
void TracedLine::byte(Direction direction, uint8_t value) {
  const int64_t now_ns = trace_.now_ns();
  if (!run_.empty() && (direction != run_direction_ || run_.size() >= kLongestRun ||
                        now_ns - run_last_ns_ > 2 * character_ns_)) {
    end_run();
  }
  if (run_.empty()) {
    run_direction_ = direction;
    run_start_ns_ = now_ns;
  }
  run_ += char(value);
  run_last_ns_ = now_ns;
}

void TracedLine::event(const std::string& what) {
  end_run();
  const int64_t now_ns = trace_.now_ns();
  trace_.write(now_ns, now_ns, port_, what);
}

void TracedLine::end_run() {
  // With no run open there is nothing to write, so callers need not check first.
  if (run_.empty()) return;
  trace_.write(run_start_ns_, run_last_ns_, port_,
               std::string(run_direction_ == Direction::tx ? "tx " : "rx ") + run_detail(run_));
  run_.clear();
}

}  // namespace host
