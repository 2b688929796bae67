// Terminal mode, booted from the start: the banner's life, typed keys to
// the line, received bytes to the screen.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "rig/rig.h"

namespace {

// Boots the whole program and plays both of its partners: the user through rig.type and rig.key,
// the host through rig.say. What reaches the line is read from rig.peer().sent, where the first
// byte is the NUL of com_open, hence the substr(1). What reaches the user is read from the screen,
// whose text enters at row 24 and scrolls up. Tests that send or receive much patch the speed
// first, since the shipped 300 bit/s would be too slow for their short run times.
constexpr char kBannerText[] = "Corvane - Dunmore  5 November 1985  v3.4    -    Type ESCape for Menu";

bool banner_shown(const rig::Rig& rig) { return rig.row(1).find(kBannerText) != std::string::npos; }

TEST(Banner, IsDrawnInABoxOverRowsZeroToThree) {
  rig::Rig rig;
  rig.boot(1);
  // sizeof counts the terminating NUL, which is not on the screen.
  EXPECT_EQ(rig.row(1).substr(3, sizeof kBannerText - 1), kBannerText);
  // The codes are the double-line box characters of code page 437: corners 0xC9, 0xBB, 0xC8 and
  // 0xBC, sides 0xBA and top edge 0xCD.
  EXPECT_EQ(uint8_t(rig.row(0)[0]), 0xC9);
  EXPECT_EQ(uint8_t(rig.row(0)[79]), 0xBB);
  EXPECT_EQ(uint8_t(rig.row(3)[0]), 0xC8);
  EXPECT_EQ(uint8_t(rig.row(3)[79]), 0xBC);
  EXPECT_EQ(uint8_t(rig.row(2)[0]), 0xBA);
  EXPECT_EQ(uint8_t(rig.row(2)[79]), 0xBA);
  EXPECT_EQ(uint8_t(rig.row(0)[40]), 0xCD);
  EXPECT_EQ(rig.machine().screen().cursor_row(), 24);
  EXPECT_EQ(rig.machine().screen().cursor_col(), 0);
}

TEST(Banner, StaysThirtyEightSecondsOnAQuietLine) {
  rig::Rig rig;
  // Each flag starts with the value that would fail, so a callback that did not run cannot pass.
  bool at_37_8 = false, at_38_2 = true;
  rig.at(37.8, [&] { at_37_8 = banner_shown(rig); });
  rig.at(38.2, [&] { at_38_2 = banner_shown(rig); });
  rig.boot(39);
  EXPECT_TRUE(at_37_8);
  EXPECT_FALSE(at_38_2);
  EXPECT_EQ(rig.row_trimmed(1), "");
  EXPECT_EQ(rig.row_trimmed(0), "");
}

TEST(Banner, GoesAtOnceWhenSeventySixCharactersHaveArrived) {
  // At 38,400 bit/s, 75 characters take about 20 ms, so they are all in well before the look at
  // 0.25 s.
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 38400}}});
  bool after_75 = false, after_76 = true;
  rig.say(0.1, std::string(75, 'x'));
  rig.at(0.25, [&] { after_75 = banner_shown(rig); });
  rig.say(0.3, "y");
  rig.at(0.35, [&] { after_76 = banner_shown(rig); });
  rig.boot(0.4);
  EXPECT_TRUE(after_75);
  EXPECT_FALSE(after_76);
  // Taking the banner down must neither lose a character nor break the line it interrupts.
  EXPECT_EQ(rig.row_trimmed(24), std::string(75, 'x') + "y");
}

TEST(TerminalKeys, HalfDuplexWithLinefeedsSendsAndShowsCrLfWithParity) {
  rig::Rig rig({.patches = {{patch_offset::half_duplex, 1},
                            {patch_offset::add_linefeeds, 1},
                            {patch_offset::parity, 2},
                            {patch_offset::baud_rate, 9600}}});
  rig.type(0.5, "ab\r");
  rig.boot(2);
  // 'a' and 'b' have three ones and get bit 7 for even parity; CR has
  // three ones too, LF two.
  EXPECT_EQ(rig.peer().sent.substr(1), "\xE1\xE2\x8D\x0A");
  // The added linefeed is echoed too, so the typed text has moved up a row and the cursor waits on
  // an empty one.
  EXPECT_EQ(rig.row_trimmed(23), "ab");
  EXPECT_EQ(rig.row_trimmed(24), "");
  EXPECT_EQ(rig.machine().screen().cursor_row(), 24);
  EXPECT_EQ(rig.machine().screen().cursor_col(), 0);
}

TEST(TerminalKeys, FullDuplexSendsWithoutEcho) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  rig.type(0.5, "hi\r");
  rig.boot(2);
  EXPECT_EQ(rig.peer().sent.substr(1), "hi\r");
  // In full duplex the echo is the host's task, and this peer sends none, so the row stays empty.
  EXPECT_EQ(rig.row_trimmed(24), "");
}

// The scan code is sent with 0x80 added: 0x3B becomes 0xBB and 0x53 becomes 0xD3.
TEST(TerminalKeys, ExtendedKeyGoesToTheLineAsScanCodeWithBit7) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  rig.key(0.5, 0, 0x3B);   // F1
  rig.key(0.7, 0, 0x53);   // Del
  rig.boot(1.5);
  EXPECT_EQ(rig.peer().sent.substr(1), "\xBB\xD3");
}

TEST(TerminalReceive, TextFromTheLineAppearsAtTheBottom) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  rig.say(0.5, "hello\r\nworld");
  rig.boot(1.5);
  // The linefeed scrolled hello up one row, and world took its place at the bottom.
  EXPECT_EQ(rig.row_trimmed(23), "hello");
  EXPECT_EQ(rig.row_trimmed(24), "world");
  EXPECT_EQ(rig.machine().screen().cursor_col(), 5);
}

TEST(TerminalReceive, AnswerbackGoesStraightToTheLine) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  rig.say(0.5, "\x1b[c");
  rig.boot(1.5);
  // The whole output is compared, so the answer must come once and with nothing around it.
  EXPECT_EQ(rig.peer().sent.substr(1), "[T3.4]");
}

}  // namespace
