// The screen emulation on the ANSI console, which is one column wider than
// the program's screen: text that runs past the last column goes on at the
// start of the next line, past the bottom-right cell it scrolls the screen,
// on the console as in the copy, so that a repaint changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_script.h"

namespace {

using namespace screen_test;

TEST(AnsiScreenCopy, TextPastTheLastColumnWrapsAsInTheCopy) {
  struct Case {
    const char* what;
    TerminalType mode;
    std::string bytes;
    int row;              // where the text that went on lands
    const char* row_start;
  };
  const std::string row(79, 'x');
  // Sixteen bytes shown as "<~15>", the last one's ">" past the corner.
  const std::string shown_as_text(16, '\x8F');
  const Case cases[] = {
      {"a full last row and one more", TerminalType::None, "top\r\n" + row + "y", 24, "y"},
      {"the same in VT102", TerminalType::VT102, CSI "1;1Htop" CSI "25;1H" + row + "yz", 24, "yz"},
      {"the fuzzer's find: Monitor mode", TerminalType::Monitor, shown_as_text + "A", 24, ">A"},
      {"the fuzzer's other find: the last column of another row", TerminalType::VT102,
       CSI "24;8080HZafter", 24, "after"},
  };
  for (const Case& c : cases) {
    size_t looks = 0;
    const ScriptResult end = run_script_in_chunks(c.bytes, c.mode, 1, [&](const ScriptResult& now) {
      EXPECT_EQ(repaint_disagreement(now), "") << c.what << " after byte " << looks;
      ++looks;
    });
    EXPECT_EQ(repaint_disagreement(end), "") << c.what;
    EXPECT_EQ(end.copy[size_t(c.row)].substr(0, std::string(c.row_start).size()), c.row_start) << c.what;
  }
}

}  // namespace
