// --record=FILE.cast: the session as an asciicast v2 recording. The header
// line gives the screen's size; each event line is what a terminal of that
// size is sent to show the machine's screen as it changed (cursor moves,
// colours, the changed cells' characters in UTF-8), at the machine's time
// from the start of the recording. Each event is flushed as it is written,
// so a run that ends at any point leaves a recording a player takes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/boards/host_hooks.h"

namespace platform {
class Console;
class Machine;
}  // namespace platform

namespace host {

class CastRecorder {
 public:
  // Opens `path` and writes the header; HostError when it cannot. `colour`
  // false: the screen's colours show as bold and reverse video alone.
  CastRecorder(const std::string& path, int columns, int rows, bool colour);
  ~CastRecorder();
  CastRecorder(const CastRecorder&) = delete;
  CastRecorder& operator=(const CastRecorder&) = delete;

  // An event with what changed on `screen` since the last one, at the
  // machine's time `now_ns`; nothing when nothing changed.
  void frame(const platform::Console& screen, int64_t now_ns);

 private:
  std::string changes(const platform::Console& screen);
  void write_event(int64_t now_ns, const std::string& data);

  std::FILE* file_ = nullptr;
  std::string path_;
  int columns_, rows_;
  bool colour_;
  bool started_ = false;
  int64_t start_ns_ = 0;
  uint64_t recorded_version_ = ~uint64_t{0};
  // What the player shows: each cell's attribute and character, and where
  // its cursor stands (-1: hidden).
  std::vector<uint16_t> shown_;
  int cursor_row_ = -1, cursor_col_ = -1;
};

// The host of a recorded run: the run's own host (terminal or key script)
// does its work, then the screen's changes are recorded at most once a
// frame period of the machine's time, and once more at the end.
class RecordingHost : public platform::HostHooks {
 public:
  RecordingHost(platform::HostHooks& inner, CastRecorder& recorder)
      : inner_(inner), recorder_(recorder) {}

  void attach(platform::Machine& machine) { machine_ = &machine; }

  void service(int64_t timeout_ns, platform::LineWait* lines, int line_count) override;

  // The screen as it stands when the run has ended.
  void finish();

 private:
  static constexpr int64_t kFramePeriodNs = 15'000'000;

  platform::HostHooks& inner_;
  CastRecorder& recorder_;
  platform::Machine* machine_ = nullptr;
  int64_t last_frame_ns_ = INT64_MIN;
};

}  // namespace host
