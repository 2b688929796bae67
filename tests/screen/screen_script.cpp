/*
 * Plays received bytes into a newly booted machine and gathers the outcome in a ScriptResult for
 * the tests to compare. run_script_in_chunks does the work inside rig.run; run_script is the same
 * with a chunk longer than the script. A snapshot reads the console, the cursors and the copy
 * first and repaints last, because the repaint draws over the rows being recorded.
 * repaint_disagreement then compares the two readings.
 */
#include "screen/screen_script.h"

#include <string>

#include "machine/machine.h"
#include "platform/consoles/console.h"
#include "rig/rig.h"
#include "screen/screen.h"
#include "screen/screen_copy.h"

namespace screen_test {

namespace {

// The console's rows that the program's screen covers (not a status line
// below them), raw bytes.
std::vector<std::string> console_rows(const platform::Console& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen_geometry.rows; ++r) {
    std::string row;
    for (int c = 0; c < screen.columns(); ++c) row.push_back(char(screen.char_at(r, c)));
    rows.push_back(row);
  }
  return rows;
}

// Row r of the copy as screen_repaint would draw it.
std::string copy_text(int r) {
  if (copy_row_unwritten(uint16_t(r))) return "";
  const uint8_t* cells = screen_copy_row(uint16_t(r));
  std::string text;
  for (int c = 0; c < kColumns && cells[c] != 0; ++c) text.push_back(char(cells[c]));
  return trimmed(text);
}

// A row with its control bytes as \xNN, for a message.
std::string shown(const std::string& row) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : row) {
    // The backslash is escaped too, so that \x in a message can only mean an escaped byte. BEL
    // comes out as \x07.
    if (c >= ' ' && c < 0x7F && c != '\\') out += char(c);
    else out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
  }
  return out;
}

}  // namespace

std::string repaint_disagreement(const ScriptResult& result) {
  const size_t rows = result.console.size();
  for (size_t r = 0; r < rows; ++r) {
    std::string console = result.console[r];
    const std::string& repainted = result.repainted[r];
    // Taking the bottom right cell from the repaint keeps it from counting as a difference; the
    // rest of that row is still compared.
    if (r == rows - 1) console.back() = repainted.back();  // never repainted
    if (repainted != console) {
      return "row " + std::to_string(r) + ": console [" + shown(console) + "] repaint [" + shown(repainted) + "]";
    }
  }
  if (!(result.console_cursor == result.cursor)) return "console cursor";
  if (!(result.console_cursor_repainted == result.cursor)) return "cursor after the repaint";
  return "";
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string at(int r, std::string_view text) {
  // The sequence counts rows from one: at(10, "ab") gives ESC [11;1H and then ab.
  return std::string(CSI) + std::to_string(r + 1) + ";1H" + std::string(text);
}

namespace {

// What the console, the copy and a repaint show now.
ScriptResult snapshot(const platform::Console& screen) {
  ScriptResult out;
  out.console = console_rows(screen);
  out.console_cursor = {screen.cursor_row(), screen.cursor_col()};
  out.cursor = {cursor_row(), cursor_col()};
  out.scroll_top = emulation.scroll_top;
  out.scroll_bottom = emulation.scroll_bottom;
  for (int r = 0; r < screen_geometry.rows; ++r) out.copy.push_back(copy_text(r));

  screen_repaint(0, screen_geometry.last_row);
  out.repainted = console_rows(screen);
  out.console_cursor_repainted = {screen.cursor_row(), screen.cursor_col()};
  return out;
}

}  // namespace

ScriptResult run_script(std::string_view bytes, TerminalType mode) {
  // With a chunk one longer than the script, (i + 1) % chunk_bytes cannot reach 0, so the null
  // callback is not called. The + 1 also avoids a division by zero for an empty script.
  return run_script_in_chunks(bytes, mode, bytes.size() + 1, nullptr);
}

ScriptResult run_script_in_chunks(std::string_view bytes, TerminalType mode, size_t chunk_bytes,
                                  const std::function<void(const ScriptResult&)>& after_chunk) {
  rig::RigOptions options;
  options.patches = {{patch_offset::baud_rate, 9600}};
  rig::Rig rig(options);
  ScriptResult out;
  rig.run([&] {
    const platform::Console& screen = rig.console();
    settings.terminal_type = uint16_t(mode);
    screen_reset();
    const size_t sent_before = rig.peer().sent.size();
    const uint64_t bells_before = screen.bells();
    for (size_t i = 0; i < bytes.size(); ++i) {
      display_byte(uint8_t(bytes[i]));
      // The last byte makes no callback: ten bytes in chunks of five report once, after the fifth,
      // and the final state is returned instead.
      if ((i + 1) % chunk_bytes == 0 && i + 1 < bytes.size()) after_chunk(snapshot(screen));
    }

    // Read before the closing snapshot, so that its repaint cannot add to the count, and stored
    // after it, because the snapshot replaces the whole of `out`.
    const uint64_t bells = screen.bells() - bells_before;
    out = snapshot(screen);
    out.bells = bells;
    delay_10ms(10);  // let the last answerback byte leave the line
    out.sent = rig.peer().sent.substr(sent_before);
  }, 60);
  return out;
}

}  // namespace screen_test
