// A PC text attribute (low nibble foreground with the intensity bit, bits
// 4-6 background, bit 7 blink) as the user's terminal can show it.
#pragma once

#include <cstdint>

namespace host {

// The eight colours in curses' numbering (COLOR_BLACK .. COLOR_WHITE).
enum class TermColour : uint8_t {
  black = 0, red = 1, green = 2, yellow = 3, blue = 4, magenta = 5, cyan = 6,
  white = 7,
};

struct CellStyle {
  // The terminal's own colours: light grey on black (0x07) is the
  // terminal's normal text, black on light grey (0x70) its reverse video.
  bool default_colours = true;
  TermColour foreground = TermColour::white;
  TermColour background = TermColour::black;
  bool bold = false;     // the intensity bit
  bool reverse = false;  // with default_colours only
  bool operator==(const CellStyle&) const = default;
};

// `colour` false: the terminal has no colours; a coloured background then
// shows as reverse video. Blink is not shown.
CellStyle style_of_attribute(uint8_t attribute, bool colour);

}  // namespace host
