#include "host/run/screen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/consoles/text_screen.h"
#include "platform/cpu/far_memory.h"

namespace {

using platform::TextScreen;

void put(TextScreen& screen, int row, int col, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) screen.set_cell(row, col + int(i), uint8_t(bytes[i]), 0x07);
}

// The screen a wait-for searches: box characters, the NUL and FFh cells
// that show as blanks, glyphs of control codes, text up to a row's end.
struct ScreenTextTest : testing::Test {
  platform::FarMemory memory;
  TextScreen screen{memory};
  ScreenTextTest() {
    screen.clear();
    put(screen, 0, 0, "\xBA  Transfer complete");
    put(screen, 0, 20, std::string("\0\xFF", 2) + "!");
    put(screen, 0, 79, "x");
    put(screen, 1, 0, "A\x01" "B a\x7F" "b");
  }
};

TEST_F(ScreenTextTest, TextIsFoundWithinOneRowAsItsGlyphsRead) {
  const struct {
    const char* text;
    bool shown;
  } cases[] = {
      {"Transfer complete", true},
      {"complete  !", true},  // NUL and FFh show as blanks
      {"\u2551  Transfer", true},  // the box character, in UTF-8
      {"\xBA  Transfer", false},  // its raw byte is not its glyph
      {"A B", false},         // 01h shows as a face, not a blank
      {"A\u263A" "B", true},
      {"a\x7F" "b", false},   // 7Fh shows as a house
      {"a\u2302" "b", true},
      {"xA", false},          // rows do not run on into each other
      {"complete x", false},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::screen_shows(screen, c.text), c.shown) << c.text;
    bool in_a_row = false;
    for (int row = 0; row < screen.rows(); ++row) {
      in_a_row = in_a_row || host::screen_row_utf8(screen, row).find(c.text) != std::string::npos;
    }
    EXPECT_EQ(host::screen_shows(screen, c.text), in_a_row) << c.text;
  }
}

}  // namespace
