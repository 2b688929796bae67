// Seeded random traffic of everything the VT102 mode carries out (text,
// the control characters it acts on, the sequences of its subset with
// random parameters): however it is mixed, a repaint from the screen copy
// must leave the console as it was, and the console cursor must stand on
// the emulated one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen_script.h"

namespace screen_test {
namespace {

std::vector<std::string> random_tokens(std::mt19937& random, int tokens) {
  auto number = [&](int most) { return std::to_string(std::uniform_int_distribution<int>(0, most)(random)); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<std::string> all;
  for (int i = 0; i < tokens; ++i) {
    std::string out;
    switch (pick(16)) {
      case 0: out += CSI + number(30) + ";" + number(90) + "H"; break;  // CUP
      case 1: out += CSI + number(3) + std::string(1, "ABCD"[pick(4)]); break;
      case 2: out += CSI + number(2) + "J"; break;
      case 3: out += CSI + number(2) + "K"; break;
      case 4: out += CSI + number(3) + std::string(1, "LMP"[pick(3)]); break;
      case 5: out += CSI + number(26) + ";" + number(26) + "r"; break;  // region
      case 6: out += CSI "?" + std::string(pick(2) ? "7" : "6") + (pick(2) ? "h" : "l"); break;
      case 7: out += "\r"; break;
      case 8: out += "\n"; break;
      case 9: out += "\b"; break;
      case 10: out += "\t"; break;
      default: {
        const int length = 1 + pick(90);  // long runs wrap and scroll
        for (int k = 0; k < length; ++k) out += char(' ' + pick(95));
      }
    }
    all.push_back(out);
  }
  return all;
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& t : tokens) out += t;
  return out;
}

TEST(ScreenRandom, RepaintAlwaysMatchesTheConsole) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    std::vector<std::string> tokens = random_tokens(random, 120);
    if (repaint_disagreement(run_script(joined(tokens))).empty()) continue;
    // Shrink the traffic to what still shows the fault, for the message.
    for (size_t i = tokens.size(); i-- > 0;) {
      std::vector<std::string> fewer = tokens;
      fewer.erase(fewer.begin() + long(i));
      if (!repaint_disagreement(run_script(joined(fewer))).empty()) tokens = fewer;
    }
    std::string shown;
    for (char c : joined(tokens)) {
      if (c == '\x1b') shown += "\\e";
      else if (c == '\r') shown += "\\r";
      else if (c == '\n') shown += "\\n";
      else if (c == '\b') shown += "\\b";
      else if (c == '\t') shown += "\\t";
      else if (c == '\\') shown += "\\\\";
      else shown += c;
    }
    FAIL() << "seed " << seed << ": " << repaint_disagreement(run_script(joined(tokens))) << "\n  after: " << shown;
  }
}

// What the random traffic found first: a character kept in the copy only,
// in the bottom-right cell, must appear on the console once a scroll has
// moved it up a row, by a line feed, a cursor-down or a deleted line.
TEST(ScreenRandom, HeldBackBottomRightCharacterShowsWhenScrolledUp) {
  for (const char* scroll : {"\n", CSI "B", CSI "1;25r" CSI "25;1H" "\n", CSI "2;25r" CSI "25;80H" "\n"}) {
    const ScriptResult result = run_script(std::string(CSI "?7l" CSI "25;80H" "Z") + scroll);
    EXPECT_EQ(result.console[23][79], 'Z') << scroll;
    EXPECT_EQ(repaint_disagreement(result), "") << scroll;
  }
}

}  // namespace
}  // namespace screen_test
