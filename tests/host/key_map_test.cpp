/*
 * Checks how curses codes, plain characters and script key names become a PcKey, the pair of
 * character and scan code a PC keyboard would give. The three routes have to agree: Esc is {27,
 * 0x01} from the terminal and from a script alike. Input with no counterpart must give an empty
 * optional, not a made-up key.
 */
#include "host/terminal/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

struct CursesCase {
  const char* what;
  int key;
  // Passed on with the key: true for a curses KEY_ code, false for a character.
  bool function_key;
  PcKey expected;
};

TEST(KeyMap, TerminalKeysBecomePcKeys) {
  // A control character carries its letter's scan code: Ctrl-S is 19, that is 'S' (83) less 64,
  // with the code of S. Codes 8, 9, 10, 13 and 27 belong to Backspace, Tab, Enter and Esc instead.
  // LF becomes 13 and DEL becomes 8, since terminals differ in what those keys send. Keys without
  // a character have 0 there.
  const CursesCase cases[] = {
      {"a", 'a', false, {'a', 0x1E}},
      {"A shares a's key", 'A', false, {'A', 0x1E}},
      {"z", 'z', false, {'z', 0x2C}},
      {"digit 0", '0', false, {'0', 0x0B}},
      {"digit 1", '1', false, {'1', 0x02}},
      {"space", ' ', false, {' ', 0x39}},
      {"slash", '/', false, {'/', 0x35}},
      {"question mark", '?', false, {'?', 0x35}},
      {"tilde", '~', false, {'~', 0x29}},
      {"backslash", '\\', false, {'\\', 0x2B}},
      {"equals", '=', false, {'=', 0x0D}},
      {"Ctrl-A", 1, false, {1, 0x1E}},
      {"Ctrl-C", 3, false, {3, 0x2E}},
      {"Ctrl-S", 19, false, {19, 0x1F}},
      {"Ctrl-Z", 26, false, {26, 0x2C}},
      {"Enter as CR", 13, false, {13, 0x1C}},
      {"Enter as LF", 10, false, {13, 0x1C}},
      {"keypad Enter", KEY_ENTER, true, {13, 0x1C}},
      {"Tab", 9, false, {9, 0x0F}},
      {"Esc", 27, false, {27, 0x01}},
      {"Backspace as DEL", 127, false, {8, 0x0E}},
      {"Backspace as BS", 8, false, {8, 0x0E}},
      {"KEY_BACKSPACE", KEY_BACKSPACE, true, {8, 0x0E}},
      {"F1", KEY_F(1), true, {0, 0x3B}},
      {"F5", KEY_F(5), true, {0, 0x3F}},
      {"F10", KEY_F(10), true, {0, 0x44}},
      {"Home", KEY_HOME, true, {0, 0x47}},
      {"PgUp", KEY_PPAGE, true, {0, 0x49}},
      {"End", KEY_END, true, {0, 0x4F}},
      {"PgDn", KEY_NPAGE, true, {0, 0x51}},
      {"Ins", KEY_IC, true, {0, 0x52}},
      {"Del", KEY_DC, true, {0, 0x53}},
      {"Up", KEY_UP, true, {0, 0x48}},
      {"Down", KEY_DOWN, true, {0, 0x50}},
      {"Left", KEY_LEFT, true, {0, 0x4B}},
      {"Right", KEY_RIGHT, true, {0, 0x4D}},
  };
  for (const CursesCase& c : cases) {
    const auto got = pc_key_from_curses(c.key, c.function_key);
    // Stops the test here, since the lines below read through the optional.
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(got->character, c.expected.character) << c.what;
    EXPECT_EQ(got->scan_code, c.expected.scan_code) << c.what;
  }
}

TEST(KeyMap, KeysThePcLacksAreDropped) {
  for (int key : {KEY_F(11), KEY_F(12), KEY_MOUSE, KEY_RESIZE}) {
    EXPECT_FALSE(pc_key_from_curses(key, true).has_value()) << key;
  }
  EXPECT_FALSE(pc_key_from_curses(0xE9, false).has_value()) << "é is not on a US keyboard";
}

TEST(KeyMap, EveryPrintableCharacterHasAKey) {
  // Runs from space to '~'; 0x7F is DEL, which is not printable.
  for (int c = 0x20; c < 0x7F; ++c) {
    const PcKey key = key_for_character(uint8_t(c));
    EXPECT_EQ(key.character, c);
    EXPECT_NE(key.scan_code, 0) << char(c);
  }
  // Shifted and unshifted characters of one key share its code.
  const std::string pairs[] = {"1!", "2@", "3#", "6^", "-_", "=+", "[{", "]}", ";:", "'\"",
                               ",<", ".>", "/?", "`~", "\\|"};
  for (const std::string& pair : pairs) {
    EXPECT_EQ(key_for_character(uint8_t(pair[0])).scan_code,
              key_for_character(uint8_t(pair[1])).scan_code) << pair;
  }
}

struct NameCase {
  const char* name;
  PcKey expected;
};

TEST(KeyMap, ScriptKeyNames) {
  // Case does not matter in names. C- and a letter gives the letter's place in the alphabet with
  // its scan code, so C-Q is 17 with 0x10.
  const NameCase cases[] = {
      {"Esc", {27, 0x01}},   {"enter", {13, 0x1C}},  {"Tab", {9, 0x0F}},
      {"Backspace", {8, 0x0E}}, {"F1", {0, 0x3B}},   {"f10", {0, 0x44}},
      {"Home", {0, 0x47}},   {"PgUp", {0, 0x49}},    {"End", {0, 0x4F}},
      {"PgDn", {0, 0x51}},   {"Ins", {0, 0x52}},     {"Del", {0, 0x53}},
      {"Up", {0, 0x48}},     {"Down", {0, 0x50}},    {"Left", {0, 0x4B}},
      {"Right", {0, 0x4D}},  {"C-a", {1, 0x1E}},     {"C-Q", {17, 0x10}},
      {"c-z", {26, 0x2C}},
  };
  for (const NameCase& c : cases) {
    const auto got = pc_key_from_name(c.name);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name;
  }
  // Near misses: the whole name has to match, function keys run from F1 to F10, and C- needs a
  // letter after it.
  for (const char* bad : {"", "F11", "F0", "C-", "C-1", "Ctrl-a", "Escape", "Enterx"}) {
    EXPECT_FALSE(pc_key_from_name(bad).has_value()) << bad;
  }
}

// These are among the keys that pc_key_from_curses drops, so using them for the host takes none
// from the program.
TEST(KeyMap, HostKeyIsAFunctionKeyThePcLacks) {
  EXPECT_EQ(curses_code_of(HostKey::F11), KEY_F(11));
  EXPECT_EQ(curses_code_of(HostKey::F12), KEY_F(12));
}

}  // namespace
}  // namespace host
