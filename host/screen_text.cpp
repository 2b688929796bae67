/*
 * Reads a console cell by cell and turns it into UTF-8 rows, which everything else here builds on.
 * The search looks at untrimmed rows; the dump and the message share one trimming loop and differ
 * only in keeping blank rows. Nothing is cached, so each call sees the screen as it is then.
 */
#include "host/screen_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/host_error.h"
#include "host/utf8.h"
#include "platform/consoles/console.h"

namespace host {

using platform::Console;

std::string screen_row_utf8(const Console& screen, int row) {
  std::string out;
  for (int col = 0; col < screen.columns(); ++col) {
    append_utf8(out, platform::cp437_to_unicode(screen.char_at(row, col)));
  }
  return out;
}

bool screen_shows(const Console& screen, std::string_view text) {
  for (int row = 0; row < screen.rows(); ++row) {
    // Rows are searched one at a time, so text that wraps onto the next row is not found.
    if (screen_row_utf8(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

namespace {

std::string screen_rows_text(const Console& screen, bool blank_rows_too) {
  std::string out;
  for (int row = 0; row < screen.rows(); ++row) {
    std::string line = screen_row_utf8(screen, row);
    // "AB" and 78 blanks erases from index 2; in a blank row npos + 1 wraps to 0, which empties
    // it.
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty() && !blank_rows_too) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string screen_dump_text(const Console& screen) { return screen_rows_text(screen, true); }

std::string screen_text_lines(const Console& screen) { return screen_rows_text(screen, false); }

void write_screen_dump(const Console& screen, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) {
    file << screen_dump_text(screen);
    // Closing flushes the buffer, so a late write error still reaches the check below.
    file.close();
  }
  if (!file) {
    throw HostError("cannot write the screen dump " + path + ": " + std::strerror(errno));
  }
}

}  // namespace host
