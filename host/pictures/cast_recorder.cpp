/*
 * Turns the machine's screen into the event lines of an asciicast file. RecordingHost::service
 * lets the wrapped host work first, then hands the screen to CastRecorder::frame at most once a
 * period. frame asks changes for the escape sequences that bring the player from what it shows to
 * what the screen shows, and write_event stores them with a time. The shown_ cells and the kept
 * cursor are the model of the player, so each string that changes returns must reach the file, or
 * later differences start from a wrong picture.
 */
#include "host/pictures/cast_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/host_error.h"
#include "host/terminal/pc_attributes.h"
#include "host/utf8.h"
#include "platform/consoles/console.h"
#include "platform/boards/machine.h"

namespace host {
namespace {

void append_json_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto byte = uint8_t(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Starts from a reset (0), so nothing of the previous attribute lingers and no sequence is needed
// to turn bold or reverse off.
std::string sgr_of(uint8_t attr, bool colour) {
  const CellStyle style = style_of_attribute(attr, colour);
  std::string sgr = "\x1b[0";
  if (style.bold) sgr += ";1";
  if (style.reverse) sgr += ";7";
  if (!style.default_colours) {
    sgr += ";3" + std::to_string(int(style.foreground));
    sgr += ";4" + std::to_string(int(style.background));
  }
  return sgr + "m";
}

// Rows and columns count from 0 here and from 1 in the sequence: row 0, column 4 gives ESC[1;5H.
std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

CastRecorder::CastRecorder(const std::string& path, int columns, int rows, bool colour)
    : path_(path), columns_(columns), rows_(rows), colour_(colour),
      shown_(size_t(columns) * size_t(rows), 0) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    throw HostError("cannot write the recording " + path + ": " + std::strerror(errno));
  }
  const std::string header = "{\"version\": 2, \"width\": " + std::to_string(columns) +
                             ", \"height\": " + std::to_string(rows) +
                             ", \"timestamp\": " + std::to_string(long(std::time(nullptr))) +
                             ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
  std::fputs(header.c_str(), file_);
  std::fflush(file_);
}

CastRecorder::~CastRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string CastRecorder::changes(const platform::Console& screen) {
  std::string out;
  if (!started_) out += "\x1b[0m\x1b[2J";
  // No attribute equals -1, so the first changed cell of a call always sends its colours.
  int attr_now = -1;  // the player's current attribute; -1: its own normal
  // Where the player's cursor is; -1: not known.
  int at_row = started_ ? cursor_row_ : -1, at_col = started_ ? cursor_col_ : -1;
  // A screen larger than the recording is cut to the recorded size, a smaller one leaves the other
  // cells alone.
  const int rows = std::min(rows_, screen.rows()), columns = std::min(columns_, screen.columns());
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const uint8_t ch = screen.char_at(row, col), attr = screen.attr_at(row, col);
      const uint16_t cell = uint16_t(attr << 8 | ch);
      uint16_t& shown = shown_[size_t(row) * size_t(columns_) + size_t(col)];
      // On the first call the zeros in shown_ are not yet what the player shows, so every cell is
      // sent, whatever its value.
      if (started_ && shown == cell) continue;
      shown = cell;
      // A run of changed neighbours needs one move only, as each character printed advances the
      // player's cursor.
      if (row != at_row || col != at_col) out += cursor_to(row, col);
      if (attr != attr_now) out += sgr_of(attr, colour_);
      attr_now = attr;
      append_utf8(out, platform::cp437_to_unicode(ch));
      at_row = row;
      // After the last column the player's cursor waits to wrap: its place
      // is not known until it is moved.
      at_col = col + 1 < columns ? col + 1 : -1;
      if (at_col < 0) at_row = -1;
    }
  }
  // Back to normal at the end, which is what lets the next call begin with attr_now at -1.
  if (attr_now != -1) out += "\x1b[0m";
  int cursor_row = screen.cursor_row(), cursor_col = screen.cursor_col();
  // A cursor outside the recorded area counts as hidden.
  if (cursor_row < 0 || cursor_row >= rows || cursor_col < 0 || cursor_col >= columns) {
    cursor_row = cursor_col = -1;
  }
  if (cursor_row < 0) {
    // Hide and show are sent only when the state changes, or on the first call to settle it.
    if (!started_ || cursor_row_ >= 0) out += "\x1b[?25l";
  } else {
    if (cursor_row != at_row || cursor_col != at_col) out += cursor_to(cursor_row, cursor_col);
    if (!started_ || cursor_row_ < 0) out += "\x1b[?25h";
  }
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  started_ = true;
  return out;
}

void CastRecorder::write_event(int64_t now_ns, const std::string& data) {
  char time_text[32];
  const int64_t since = now_ns - start_ns_;
  // Seconds with six decimals, in integers so that long runs lose no precision: 1234567890 ns
  // gives 1.234567.
  std::snprintf(time_text, sizeof time_text, "%lld.%06lld", static_cast<long long>(since / 1'000'000'000),
                static_cast<long long>(since % 1'000'000'000 / 1000));
  std::string line = "[";
  line += time_text;
  line += ", \"o\", ";
  append_json_string(line, data);
  line += "]\n";
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

void CastRecorder::frame(const platform::Console& screen, int64_t now_ns) {
  if (started_ && screen.version() == recorded_version_) return;
  // The first frame is time zero, so its event, the whole screen, stands at 0.000000.
  if (!started_) start_ns_ = now_ns;
  recorded_version_ = screen.version();
  const std::string data = changes(screen);
  if (!data.empty()) write_event(now_ns, data);
}

void RecordingHost::service(int64_t timeout_ns, platform::LineWait* lines, int line_count) {
  inner_.service(timeout_ns, lines, line_count);
  if (machine_ == nullptr) return;
  const int64_t now = machine_->now_ns();
  // INT64_MIN means no frame yet; it is tested first because subtracting it would overflow.
  if (last_frame_ns_ != INT64_MIN && now - last_frame_ns_ < kFramePeriodNs) return;
  last_frame_ns_ = now;
  recorder_.frame(machine_->screen(), now);
}

// Ignores the frame period, so changes made since the last periodic frame still get recorded.
void RecordingHost::finish() {
  if (machine_ != nullptr) recorder_.frame(machine_->screen(), machine_->now_ns());
}

}  // namespace host
