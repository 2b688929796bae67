// The machine's screen as UTF-8 text: what a headless script waits for and
// what the screen dump at exit holds.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class Console;
}

namespace host {

// One row, all 80 cells, in Unicode (the PC character set's glyphs).
std::string screen_row_utf8(const platform::Console& screen, int row);

// True when `text` (UTF-8) appears within one row of the screen.
bool screen_shows(const platform::Console& screen, std::string_view text);

// The 25 rows, trailing blanks dropped, each ended by a newline.
std::string screen_dump_text(const platform::Console& screen);

// The rows that hold text, trailing blanks dropped, each ended by a
// newline: the screen as a message.
std::string screen_text_lines(const platform::Console& screen);

// Writes the dump to `path`; HostError when the file cannot be written.
void write_screen_dump(const platform::Console& screen, const std::string& path);

}  // namespace host
