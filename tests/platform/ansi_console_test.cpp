/*
 * Writes byte strings to an AnsiConsole and checks the screen, cursor, attributes, wrap mode, bell
 * count and port callback that come of them. Layout cases go through screen_after, which folds the
 * rows and the cursor into one string, so that a table can hold input and result side by side.
 * Tests of attributes and scrolling read single cells or rows instead. Wrap mode, cursor and
 * attribute last from one write to the next, so each table case gets a new console.
 */
#include "platform/consoles/ansi_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The first `rows` rows of the screen, trailing blanks dropped, one string
// a row, then the cursor as "@row,col".
std::string screen_after(const std::string& input, int rows = 3, bool wrap = true) {
  AnsiConsole console;
  // A new console starts with wrap mode off, so ESC [ 7 h is sent first unless the caller wants it
  // off. The commas keep all four writes under the one if.
  if (wrap) console.write('\x1b'), console.write('['), console.write('7'), console.write('h');
  for (char c : input) console.write(uint8_t(c));
  std::string out;
  for (int r = 0; r < rows; ++r) {
    std::string text = console.row_text(r);
    // For a row of blanks find_last_not_of returns npos, and npos + 1 is 0, so the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "|";
  }
  return out + "@" + std::to_string(console.cursor_row()) + "," + std::to_string(console.cursor_col());
}

TEST(AnsiConsole, SequencesAndTheirScreens) {
  struct Case {
    const char* what;
    std::string input;
    std::string screen;
  };
  const std::string full_row(80, 'x');
  // Positions in the sequences count from 1 and those after the @ from 0: ESC [2;5f then X puts X
  // at row 1, column 4 and leaves the cursor at 1,5. In the huge parameters case W lands in the
  // last cell; the cursor is at 24,0 straight away, so wrapping does not wait for the next
  // character. One literal is split as "\x1b" "7b" because a hex escape would take the 7 and the b
  // as further digits.
  const Case cases[] = {
      {"text and CR LF", "ab\r\ncd", "ab|cd||@1,2"},
      {"cursor addressing with f", "\x1b[2;5fX", "|    X||@1,5"},
      {"cursor addressing with H", "\x1b[3;2HY", "|| Y|@2,2"},
      {"defaults are 1", "abc\x1b[;fZ", "Zbc|||@0,1"},
      {"addressing stays on the screen", "\x1b[99;99f", "|||@24,79"},
      {"erase to end of line, 0K", "abcdef\x1b[1;3f\x1b[0K", "ab|||@0,2"},
      {"erase to end of line, K", "abcdef\x1b[1;3f\x1b[K", "ab|||@0,2"},
      {"erase to the cursor, 1K", "abcdef\x1b[1;3f\x1b[1K", "   def|||@0,2"},
      {"erase the line, 2K", "abcdef\x1b[2K", "|||@0,6"},
      {"insert line", "a\r\nb\r\nc\x1b[2;1f\x1b[1L", "a||b|@1,0"},
      {"delete line", "a\r\nb\r\nc\x1b[1;1f\x1b[1M", "b|c||@0,0"},
      {"insert two lines", "a\r\nb\x1b[1;1f\x1b[2L", "||a|@0,0"},
      {"relative moves", "\x1b[3B\x1b[4C\x1b[1A\x1b[2DQ", "||  Q|@2,3"},
      {"moves stop at the edges", "\x1b[9A\x1b[9DR", "R|||@0,1"},
      {"clear screen and home", "abc\r\ndef\x1b[2J", "|||@0,0"},
      {"save and restore the cursor", "ab\x1b[s\r\ncd\x1b[uX", "abX|cd||@0,3"},
      {"wrap at the last column goes on at once", full_row + "y",
       full_row + "|y||@1,1"},
      {"port select is not shown", "a\x1b[0<b\x1b[0>c", "abc|||@0,3"},
      {"unknown final byte is dropped", "a\x1b[5zb", "ab|||@0,2"},
      {"unknown private mode is dropped", "a\x1b[?25lb", "ab|||@0,2"},
      {"ESC and an unknown byte are dropped", "a\x1b" "7b", "ab|||@0,2"},
      {"control character ends a sequence", "a\x1b[2\r" "b", "b|||@0,1"},
      {"ESC inside a sequence starts a new one", "a\x1b[2\x1b[2;2fb", "a| b||@1,2"},
      {"huge parameters are kept on the screen", "\x1b[99999999;99999999fW", "|||@24,0"},
      {"many parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mZ", "Z|||@0,1"},
      {"backspace and tab", "abc\b\bX\tY", "aXc     Y|||@0,9"},
  };
  for (const Case& c : cases) EXPECT_EQ(screen_after(c.input), c.screen) << c.what;
}

TEST(AnsiConsole, WithoutWrapModeTheLastColumnIsOverwritten) {
  const std::string full_row(80, 'x');
  // The cursor stays in column 79, so y replaces the last x and z replaces y.
  EXPECT_EQ(screen_after(full_row + "yz", 2, false), std::string(79, 'x') + "z||@0,79");
  AnsiConsole console;
  EXPECT_FALSE(console.wrap());
  for (char c : std::string("\x1b[7h")) console.write(uint8_t(c));
  EXPECT_TRUE(console.wrap());
  // Mode 7 is accepted with the = and without it.
  for (char c : std::string("\x1b[=7l")) console.write(uint8_t(c));
  EXPECT_FALSE(console.wrap());
}

TEST(AnsiConsole, ScrollsAtTheBottomRow) {
  AnsiConsole console;
  // Row 25 is the last one, index 24. The line feed after "bottom" scrolls the screen by one,
  // which lifts that text to row 23 and pushes "top" off the screen.
  for (char c : std::string("top\x1b[25;1fbottom\r\nnew")) console.write(uint8_t(c));
  EXPECT_EQ(console.row_text(23).substr(0, 6), "bottom");
  EXPECT_EQ(console.row_text(24).substr(0, 3), "new");
  EXPECT_EQ(console.row_text(0).substr(0, 3), "   ");
}

TEST(AnsiConsole, AttributesAndBell) {
  struct Case {
    std::string sequence;
    uint8_t attribute;
  };
  // ANSI and the PC number red and blue the other way round: 31 is red, PC colour 4, and 44 is
  // blue, PC colour 1, so together they give 0x14. Bold adds 0x08 and blink 0x80, as in 0x0F and
  // 0x87.
  const Case cases[] = {
      {"\x1b[m", 0x07},     {"\x1b[1m", 0x0F},     {"\x1b[7m", 0x70},  {"\x1b[5m", 0x87},
      {"\x1b[31;44m", 0x14}, {"\x1b[1;32m", 0x0A}, {"\x1b[1m\x1b[0m", 0x07},
  };
  for (const Case& c : cases) {
    AnsiConsole console;
    for (char ch : c.sequence + "A") console.write(uint8_t(ch));
    // The message leaves out the ESC, so a terminal showing a failure does not act on the
    // sequence.
    EXPECT_EQ(console.attr_at(0, 0), c.attribute) << c.sequence.substr(1);
  }
  AnsiConsole console;
  console.write(0x07);
  EXPECT_EQ(console.bells(), 1u);
  EXPECT_EQ(console.char_at(0, 0), ' ');
}

// Erased cells and the rows that scrolling, insert and delete line free
// are blanks in the attribute in force, not the normal one; the rows
// around them keep theirs.
TEST(AnsiConsole, BlanksTakeTheCurrentAttribute) {
  struct Case {
    const char* what;
    std::string input;
    int blank_row;  // its first cell is a blank in blank_attribute
    uint8_t blank_attribute;
    int kept_row;  // its first cell keeps kept_attribute
    uint8_t kept_attribute;
  };
  // In the scroll case A is written on row 1 in 0x70, then the attribute changes to 0x0F and a
  // line feed on row 24 scrolls. A arrives on row 0 still in 0x70, and the freed bottom row is
  // blank in 0x0F.
  const Case cases[] = {
      {"erase in line", "ab\x1b[7m\x1b[1;1f\x1b[K", 0, 0x70, 1, 0x07},
      {"erase in display", "\x1b[2;1fab\x1b[5m\x1b[1J", 1, 0x87, 2, 0x07},
      {"scroll at the bottom", "\x1b[2;1f\x1b[7mA\x1b[25;1f\x1b[0;1m\n", 24, 0x0F, 0, 0x70},
      {"insert line", "\x1b[3;1fab\x1b[7m\x1b[3;1f\x1b[1L", 2, 0x70, 3, 0x07},
      {"delete two lines", "\x1b[25;1fz\x1b[7m\x1b[22;1f\x1b[2M", 24, 0x70, 22, 0x07},
  };
  for (const Case& c : cases) {
    AnsiConsole console;
    for (char ch : c.input) console.write(uint8_t(ch));
    EXPECT_EQ(console.char_at(c.blank_row, 0), ' ') << c.what;
    EXPECT_EQ(console.attr_at(c.blank_row, 0), c.blank_attribute) << c.what;
    EXPECT_EQ(console.attr_at(c.kept_row, 0), c.kept_attribute) << c.what;
  }
  // Delete line pulls the rows below up by the count.
  AnsiConsole console;
  // Two lines go at row index 21, so the z on row 24 moves up to row 22.
  for (char ch : std::string("\x1b[25;1fz\x1b[22;1f\x1b[2M")) console.write(uint8_t(ch));
  EXPECT_EQ(console.char_at(22, 0), 'z');
}

TEST(AnsiConsole, PortSequencesNameThePort) {
  AnsiConsole console;
  std::vector<int> ports;
  console.port_selected = [&](int port) { ports.push_back(port); };
  // A missing parameter counts as 0, so ESC [> selects port 1 like ESC [0>. ESC [3< makes no call,
  // which leaves three entries.
  for (char c : std::string("\x1b[0>\x1b[0<\x1b[>\x1b[3<")) console.write(uint8_t(c));
  EXPECT_EQ(ports, (std::vector<int>{1, 0, 1}));
}

}  // namespace
}  // namespace platform
