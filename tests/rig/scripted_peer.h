// The far end of the serial cable in program-level tests: it records what
// the program sends and says what the test tells it to, at the line's pace.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cables/line_endpoint.h"

namespace rig {

class ScriptedPeer : public platform::LineEndpoint {
 public:
  // Bytes the far end says; the UART takes them one character time apart.
  void say(std::string_view bytes);
  // Called for each byte the program sends (a peer that answers), and for
  // each change of DTR and break (to see when they came).
  std::function<void(uint8_t)> on_byte;
  std::function<void(bool)> on_dtr;
  std::function<void(bool)> on_break;

  // Everything the program sent, in order; bytes sent while the line was
  // held in break are not on the line and not here.
  std::string sent;
  std::vector<bool> dtr_changes;
  std::vector<bool> break_changes;
  std::vector<uint32_t> speeds;
  // sent.size() at each break start, to see what left before it.
  std::vector<size_t> sent_before_break;
  // When set, the far end stops talking after XOFF until XON, as a host
  // with flow control does.
  bool honours_xon_xoff = false;
  bool dtr = false;
  bool in_break = false;
  uint32_t speed = 0;
  size_t waiting() const { return pending_.size(); }

  // What tells the machine's serial device that there is something new to
  // say (its poll of the line).
  void attach(std::function<void()> nudge) { nudge_ = std::move(nudge); }

  void send(uint8_t byte) override;
  int receive() override;
  void set_dtr(bool raised) override;
  void set_break(bool on) override;
  void set_speed(uint32_t bits_per_second) override;

 private:
  std::deque<uint8_t> pending_;
  bool held_by_xoff_ = false;
  std::function<void()> nudge_;
};

}  // namespace rig
