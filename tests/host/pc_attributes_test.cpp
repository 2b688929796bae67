/*
 * Checks how a PC text attribute byte becomes the CellStyle for a terminal, with and without
 * colours. Each table row gives the byte, the colour switch and the style expected from
 * style_of_attribute; the small constexpr helpers build those styles.
 */
#include "host/terminal/pc_attributes.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct Case {
  uint8_t attribute;
  bool colour;
  CellStyle expected;
};

constexpr CellStyle plain() { return CellStyle{}; }
// CellStyle is filled by position: the last two flags are bold and reverse. The first is true here
// and in reverse(), but false in coloured().
constexpr CellStyle bold() { return CellStyle{true, TermColour::white, TermColour::black, true, false}; }
constexpr CellStyle reverse(bool b = false) {
  return CellStyle{true, TermColour::white, TermColour::black, b, true};
}
constexpr CellStyle coloured(TermColour fg, TermColour bg, bool b = false) {
  return CellStyle{false, fg, bg, b, false};
}

TEST(PcAttributes, StylesOfAttributes) {
  // The low three bits choose the foreground, bit 3 makes it bold, bits 4 to 6 choose the
  // background. So 0x4E is red behind 6 + 8, bold yellow.
  const Case cases[] = {
      {0x07, true, plain()},
      {0x0F, true, bold()},
      {0x87, true, plain()},  // blink is not shown
      {0x70, true, reverse()},
      {0x78, true, reverse(true)},
      {0xF0, true, reverse()},
      {0x01, true, coloured(TermColour::blue, TermColour::black)},
      {0x04, true, coloured(TermColour::red, TermColour::black)},
      {0x06, true, coloured(TermColour::yellow, TermColour::black)},  // brown
      {0x0E, true, coloured(TermColour::yellow, TermColour::black, true)},
      {0x1F, true, coloured(TermColour::white, TermColour::blue, true)},
      {0x4E, true, coloured(TermColour::yellow, TermColour::red, true)},
      {0x30, true, coloured(TermColour::black, TermColour::cyan)},
      {0x08, true, coloured(TermColour::black, TermColour::black, true)},
      // Without colours: a background shows as reverse video.
      {0x07, false, plain()},
      {0x70, false, reverse()},
      {0x1F, false, reverse(true)},
      {0x02, false, plain()},
  };
  for (const Case& c : cases) {
    // The cast to int matters: a uint8_t would be printed as a character, not as a hex number.
    EXPECT_EQ(style_of_attribute(c.attribute, c.colour), c.expected)
        << std::hex << int(c.attribute) << " colour " << c.colour;
  }
}

}  // namespace
}  // namespace host
