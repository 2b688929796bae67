// The host side of an interactive run: the user's keys go to the machine's
// keyboard, the machine's screen and bell to the user's terminal, and an
// idle machine sleeps until a key, line input or its next event. The host
// key powers the machine off at once; a termination signal or the terminal
// going away end the run through the program's own quit (orderly_stop).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "host/terminal/key_map.h"
#include "host/run/orderly_stop.h"
#include "platform/boards/host_hooks.h"

namespace platform {
class Machine;
}

namespace host {

class TerminalDisplay;

class InteractiveHost : public platform::HostHooks {
 public:
  InteractiveHost(TerminalDisplay& display, HostKey host_key, QuitKeys quit_keys);

  // The machine whose keyboard and screen this host serves.
  void attach(platform::Machine& machine) { machine_ = &machine; }

  void service(int64_t timeout_ns, platform::LineWait* lines, int line_count) override;

  // What the picture key does; it rings the bell when that fails.
  void on_picture_key(std::function<bool()> take) { take_picture_ = std::move(take); }

 private:
  // The terminal is redrawn at most this often, so a stream of output
  // costs one frame per period rather than one per character.
  static constexpr int64_t kFramePeriodNs = 15'000'000;

  void take_keys();
  // Carries a requested stop on: the program's quit keys, or power off.
  void carry_on_stop();
  // Hands waiting keys to the BIOS buffer while it has room.
  void feed_keyboard();
  void power_off();
  // Redraws when the screen changed and a frame period has passed; returns
  // how long until a pending redraw is due (0 when none is pending).
  int64_t refresh();

  TerminalDisplay& display_;
  platform::Machine* machine_ = nullptr;
  int host_key_code_;
  int picture_key_code_;
  std::function<bool()> take_picture_;
  uint64_t drawn_version_ = ~uint64_t{0};
  uint64_t bells_rung_ = 0;
  int64_t last_frame_ns_ = 0;
  bool powered_off_ = false;
  OrderlyStop stop_;
  bool stopping_ = false;       // only the host key still counts
  bool terminal_gone_ = false;  // hung up: not read or waited on any more
  // Keys typed (or pasted) faster than the program reads them wait here
  // rather than overflow the BIOS's 15-key buffer and get lost.
  std::deque<PcKey> typed_ahead_;
};

}  // namespace host
