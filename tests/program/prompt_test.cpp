// The prompt line: the line editor with recall, the name prompt, messages
// and the key questions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/prompt.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "rig/rig.h"

namespace {

// Feeds keystrokes to the prompt functions and checks the returned value, the buffer and the
// screen row they leave. Keys are queued with their times before rig.run, whose body then calls
// the function under test directly, without going through terminal mode. Results are copied into
// locals of the test and compared after the run. Each table row gets a new Rig, so keys and screen
// contents do not carry over.
struct EditCase {
  const char* previous;  // the buffer's text before editing
  std::string keys;
  const char* result;
  const char* shown;  // what the entry left on row 1 from column 3
};

TEST(LineEditor, EditingAndRecall) {
  // Ctrl-D (\x04) brings back one character of the older text and Ctrl-R (\x12) the rest: three
  // Ctrl-D on LOG.TXT give LOG, and Ctrl-R then completes it. In "ab\x08\x04" the backspace
  // removes b and Ctrl-D recalls it. The literal is split after \x7f because the c would otherwise
  // be read as another hex digit.
  const EditCase cases[] = {
      {"", "abc\r", "abc", "abc"},
      {"LOG.TXT", "\r", "", ""},
      {"LOG.TXT", "\x04\x04\x04\r", "LOG", "LOG"},
      {"LOG.TXT", "\x04\x04\x04\x12\r", "LOG.TXT", "LOG.TXT"},
      {"", "ab\x08\x04\r", "ab", "ab"},
      {"", "x\x18\r", "", ""},
      {"", "hello\x15\r", "", ""},
      {"", "ab\x7f" "c\r", "ac", "ac"},
      {"", "a\tb\r", "a b", "a b"},
      {"", "ab\x1b", "ab", "ab"},  // the command key ends the entry like Return
      {"old text", "n\x12\r", "n", "n"},  // typing cuts the older text off
  };
  for (const EditCase& c : cases) {
    rig::Rig rig;
    rig.type(0.5, c.keys);
    // Room for 80 characters and the terminating NUL.
    char buffer[81];
    int length = -1;
    rig.run([&] {
      std::strcpy(buffer, c.previous);
      scr_goto(10, 0);
      scr_clear_eol();
      scr_goto(10, 3);
      length = edit_line(buffer);
    });
    EXPECT_STREQ(buffer, c.result) << c.keys;
    EXPECT_EQ(length, int(std::strlen(c.result))) << c.keys;
    const std::string shown = c.shown;
    // One cell more than the text is compared, so a character that was erased from the buffer but
    // left on the screen is caught.
    EXPECT_EQ(rig.row(10).substr(3, shown.size() + 1), shown + " ") << c.keys;
  }
}

TEST(LineEditor, EightyCharactersThenTheBell) {
  rig::Rig rig;
  // Of the 81 characters the last finds the line full: it rings once and is not stored.
  rig.type(0.5, std::string(81, 'k') + "\r", 0.06);
  char buffer[81] = "";
  uint64_t bells = 0;
  rig.run([&] {
    uint64_t before = rig.machine().screen().bells();
    scr_goto(5, 0);
    edit_line(buffer);
    bells = rig.machine().screen().bells() - before;
  });
  EXPECT_EQ(std::string(buffer), std::string(80, 'k'));
  EXPECT_EQ(bells, 1u);
}

// Runs of blanks, tabs, commas and plus signs shrink to a single space between names and vanish at
// both ends. Input made only of separators counts as no names and leaves an empty buffer.
TEST(AskNames, NormalisesSeparators) {
  struct Case {
    const char* typed;
    int names;
    const char* buffer;
  };
  const Case cases[] = {
      {"a.txt, b.txt+c.txt", 3, "a.txt b.txt c.txt"},
      {"  , + ,,", 0, ""},
      {"\t one\t\ttwo ", 2, "one two"},
      {"single", 1, "single"},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    rig.type(0.5, std::string(c.typed) + "\r", 0.06);
    int names = -1;
    rig.run([&] {
      scr_goto(1, 3);
      names = ask_names("Files: ", input_line);
    });
    EXPECT_EQ(names, c.names) << c.typed;
    EXPECT_STREQ(input_line, c.buffer) << c.typed;
  }
}

TEST(Prompt, ShowMessageCutsAfterSeventySixCharacters) {
  rig::Rig rig;
  const std::string text(90, 'm');
  rig.run([&] { show_message("%s", text.c_str()); });
  EXPECT_EQ(rig.row(1).substr(3, 76), std::string(76, 'm'));
  // The message starts in column 3, so 76 characters fill columns 3 to 78 and column 79 is left
  // for the edge.
  EXPECT_EQ(uint8_t(rig.row(1)[79]), 0xBA);  // the box edge, not a 77th character
}

TEST(Prompt, YesNoAndPause) {
  rig::Rig rig;
  rig.type(0.5, "?Y");
  rig.type(1.0, " x");
  rig.type(1.5, " \x1b");
  int yes = -1, quiet = -1, go_on = -1, stop = -1;
  rig.run([&] {
    // Runs before the first key at 0.5 s, so there is nothing to react to.
    quiet = pause_check();
    scr_goto(1, 3);
    yes = ask_yes_no("Keep trying?");
    // Waits 700 ms after the answer at about 0.5 s, so the space and the x of 1.0 s are both
    // there: the space pauses and the x goes on.
    delay_10ms(70);
    go_on = pause_check();
    // Another 500 ms brings in the keys of 1.5 s, where Esc after the pause asks to stop.
    delay_10ms(50);
    stop = pause_check();
  });
  EXPECT_EQ(quiet, 0);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(rig.row(1).substr(36, 21), "Keep trying? [y,n] Y ");
  EXPECT_EQ(go_on, 0);
  EXPECT_EQ(stop, 1);
}

}  // namespace
