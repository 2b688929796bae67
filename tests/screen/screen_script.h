// Runs a short script of received bytes through display_byte on a freshly
// booted machine (of the build the rig is linked with) and records what
// the console, the screen copy and the line show afterwards, and what a
// full repaint from the copy leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

#define ESC "\x1b"
#define CSI "\x1b["

namespace screen_test {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Cursor {
  int row;
  int col;
  bool operator==(const Cursor&) const = default;
};

struct ScriptResult {
  std::vector<std::string> console;    // 80 raw bytes a row, after the script
  std::vector<std::string> repainted;  // the same after screen_repaint of every row
  std::vector<std::string> copy;       // each row as a repaint draws it, trailing blanks dropped
  Cursor cursor{};                     // the emulated cursor
  Cursor console_cursor{};             // the console's, after the script
  Cursor console_cursor_repainted{};   // the console's, after the repaint
  uint16_t scroll_top = 0;
  uint16_t scroll_bottom = 0;
  std::string sent;  // bytes that went out on the line
  uint64_t bells = 0;
};

ScriptResult run_script(std::string_view bytes, TerminalType mode = TerminalType::VT102);
// The same, with after_chunk told what run_script would return (bells and
// line aside) after every chunk_bytes bytes of the script, the repaint
// included; the script goes on from there.
ScriptResult run_script_in_chunks(std::string_view bytes, TerminalType mode, size_t chunk_bytes,
                                  const std::function<void(const ScriptResult&)>& after_chunk);

// The first way a repaint and the console disagree (a row, a cursor), or
// "" when they agree. Control bytes in a row are shown as \xNN.
std::string repaint_disagreement(const ScriptResult& result);

std::string trimmed(std::string text);

// The cursor put on row r (0-based) column 0, then `text` written.
std::string at(int r, std::string_view text);

}  // namespace screen_test
