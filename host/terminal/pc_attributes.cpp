#include "host/terminal/pc_attributes.h"

namespace host {
namespace {

// The PC's colour order (blue is bit 0, red bit 2) in curses' order (red is
// bit 0, blue bit 2).
constexpr TermColour kPcToTerm[8] = {
    TermColour::black, TermColour::blue,    TermColour::green,
    TermColour::cyan,  TermColour::red,     TermColour::magenta,
    TermColour::yellow, TermColour::white,
};

}  // namespace

CellStyle style_of_attribute(uint8_t attribute, bool colour) {
  const int fg = attribute & 0x07;
  const int bg = (attribute >> 4) & 0x07;
  CellStyle style;
  style.bold = (attribute & 0x08) != 0;
  if (fg == 7 && bg == 0) return style;
  if (fg == 0 && bg == 7) {
    style.reverse = true;
    return style;
  }
  if (!colour) {
    style.reverse = bg != 0;
    return style;
  }
  style.default_colours = false;
  style.foreground = kPcToTerm[fg];
  style.background = kPcToTerm[bg];
  return style;
}

}  // namespace host
