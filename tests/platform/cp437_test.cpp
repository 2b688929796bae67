/*
 * Checks the mapping from PC screen bytes to Unicode in two passes: hand-picked samples fix exact
 * values, and a sweep shows that no two bytes other than the blanks share a character.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/consoles/text_screen.h"

namespace platform {
namespace {

struct Glyph {
  uint8_t byte;
  char32_t unicode;
};

TEST(Cp437, ControlSymbolsBoxesAndBlanks) {
  const Glyph glyphs[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x10, U'►'},
      {0x18, U'↑'}, {0x1B, U'←'}, {0x1F, U'▼'}, {'A', U'A'},  {0x7E, U'~'}, {0x7F, U'⌂'},
      {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xBB, U'╗'},
      {0xBC, U'╝'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xC4, U'─'}, {0xDA, U'┌'},
      {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U' '},
  };
  for (const Glyph& glyph : glyphs) {
    EXPECT_EQ(cp437_to_unicode(glyph.byte), glyph.unicode) << "byte " << int(glyph.byte);
  }
}

TEST(Cp437, EveryByteButTheBlanksHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 0xFF; ++byte) {
    // The space is skipped like 0x00 and 0xFF outside the loop bounds, since these three may share
    // the blank; insert() reports false on a repeat.
    if (byte == ' ') continue;
    EXPECT_TRUE(seen.insert(cp437_to_unicode(uint8_t(byte))).second) << "byte " << byte;
    EXPECT_NE(cp437_to_unicode(uint8_t(byte)), U' ') << "byte " << byte;
  }
}

}  // namespace
}  // namespace platform
