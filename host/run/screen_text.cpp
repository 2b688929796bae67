#include "host/run/screen_text.h"

#include <algorithm>
#include <array>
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

namespace {

// A cell as the one ASCII character its glyph is, or a byte that no
// printable ASCII text holds when the glyph is not ASCII.
constexpr char kNotAscii = '\x80';

bool printable_ascii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Where the text sought is printable ASCII (what key scripts wait for),
// a row is searched cell by cell for it: a multi-byte UTF-8 character
// holds no ASCII byte, so a match in the row's UTF-8 is a match of cells
// whose glyphs are ASCII, and the other way round. A headless run in the
// fast clock searches the screen every few hundred microseconds of host
// time, and this spares it building the rows' UTF-8 each time.
bool ascii_row_shows(const Console& screen, int row, std::string_view text) {
  static const auto ascii_form = [] {
    std::array<char, 256> form{};
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t glyph = platform::cp437_to_unicode(uint8_t(byte));
      form[size_t(byte)] = glyph < 0x80 ? char(glyph) : kNotAscii;
    }
    return form;
  }();
  char cells[256];
  const int columns = std::min(screen.columns(), int(sizeof cells));
  for (int col = 0; col < columns; ++col) cells[col] = ascii_form[screen.char_at(row, col)];
  return std::string_view(cells, size_t(columns)).find(text) != std::string_view::npos;
}

}  // namespace

bool screen_shows(const Console& screen, std::string_view text) {
  const bool ascii = printable_ascii(text) && screen.columns() <= 256;
  for (int row = 0; row < screen.rows(); ++row) {
    if (ascii ? ascii_row_shows(screen, row, text)
              : screen_row_utf8(screen, row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

namespace {

std::string screen_rows_text(const Console& screen, bool blank_rows_too) {
  std::string out;
  for (int row = 0; row < screen.rows(); ++row) {
    std::string line = screen_row_utf8(screen, row);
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
    file.close();
  }
  if (!file) {
    throw HostError("cannot write the screen dump " + path + ": " + std::strerror(errno));
  }
}

}  // namespace host
