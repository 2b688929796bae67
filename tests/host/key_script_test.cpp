/*
 * Checks that parse_key_script turns script text into ScriptSteps with the right kind, keys, text,
 * duration and source line, and that load_key_script does the same from a file. Escapes, quoting
 * and optional time-outs are covered by small scripts and one whole one. A mistake must end in a
 * HostError whose text says what is wrong.
 */
#include "host/run/key_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "temp_dir.h"

namespace host {
namespace {

using Kind = ScriptStep::Kind;

// Leaves out the scan codes, so typed text can be compared as a string; NUL would stand for a key
// without a character.
std::string characters(const ScriptStep& step) {
  std::string out;
  for (const PcKey& key : step.keys) out += char(key.character);
  return out;
}

// Seconds to whole nanoseconds, cut off toward zero: s(0.25) is 250000000.
constexpr int64_t s(double seconds) { return int64_t(seconds * 1e9); }

TEST(KeyScript, TypeKeepsTheTextAndItsEscapes) {
  // A doubled backslash here is a single one to the parser. Exactly one space separates type from
  // its text, so a second one and any trailing ones are typed, while indentation before the
  // command is dropped. After type, # is text.
  const std::pair<const char*, std::string> cases[] = {
      {"type hello", "hello"},
      {"type  two leading", " two leading"},
      {"type trailing  ", "trailing  "},
      {"type a\\rb\\nc\\td", "a\rb\nc\td"},
      {"type \\e[A", "\x1b[A"},
      {"type back\\\\slash", "back\\slash"},
      {"type \\x41\\x7f\\xFF", "A\x7f\xff"},
      {"type # not a comment", "# not a comment"},
      {"   type indented", "indented"},
  };
  for (const auto& [line, expected] : cases) {
    const auto steps = parse_key_script(line);
    ASSERT_EQ(steps.size(), 1u) << line;
    EXPECT_EQ(steps[0].kind, Kind::keys) << line;
    EXPECT_EQ(characters(steps[0]), expected) << line;
  }
  // Typed characters come with their keys' scan codes.
  const auto steps = parse_key_script("type a\\r\\e");
  // Escapes become real keys: \r is Enter with 0x1C and \e is Esc with 0x01.
  EXPECT_EQ(steps[0].keys[0], (PcKey{'a', 0x1E}));
  EXPECT_EQ(steps[0].keys[1], (PcKey{13, 0x1C}));
  EXPECT_EQ(steps[0].keys[2], (PcKey{27, 0x01}));
}

TEST(KeyScript, AWholeScript) {
  const auto steps = parse_key_script(
      "# log in and look at the menu\n"
      "\n"
      "wait-for Type ESCape for Menu 5\n"
      "key Esc\r\n"
      "wait 0.25\n"
      "key F1\n"
      "wait-for \"Baud 9600\"\n"
      "wait-for \"x 2\" 1.5\n"
      "type Q\n"
      "quit\n");
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, Kind::wait_for);
  EXPECT_EQ(steps[0].text, "Type ESCape for Menu");
  EXPECT_EQ(steps[0].duration_ns, s(5));
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].kind, Kind::keys);
  EXPECT_EQ(steps[1].keys, (std::vector<PcKey>{{27, 0x01}}));
  EXPECT_EQ(steps[2].kind, Kind::wait);
  EXPECT_EQ(steps[2].duration_ns, s(0.25));
  EXPECT_EQ(steps[3].keys, (std::vector<PcKey>{{0, 0x3B}}));
  EXPECT_EQ(steps[4].text, "Baud 9600");
  EXPECT_EQ(steps[4].duration_ns, kDefaultWaitForTimeoutNs);
  EXPECT_EQ(steps[5].text, "x 2");
  EXPECT_EQ(steps[5].duration_ns, s(1.5));
  EXPECT_EQ(characters(steps[6]), "Q");
  EXPECT_EQ(steps[7].kind, Kind::quit);
  EXPECT_EQ(steps[7].line, 10);
}

TEST(KeyScript, WaitForWithoutTimeOut) {
  const auto steps = parse_key_script("wait-for Returning to DOS\nwait-for 9600");
  EXPECT_EQ(steps[0].text, "Returning to DOS");
  EXPECT_EQ(steps[0].duration_ns, kDefaultWaitForTimeoutNs);
  EXPECT_EQ(steps[1].text, "9600") << "a lone number is the text";
  EXPECT_EQ(steps[1].duration_ns, kDefaultWaitForTimeoutNs);
}

TEST(KeyScript, MistakesNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"press a", "line 1: unknown command 'press'"},
      {"# c\nkey Escape", "line 2: unknown key 'Escape'"},
      {"key", "unknown key"},
      {"type", "type needs some text"},
      {"type \\q", "unknown escape \\q"},
      {"type \\x4", "\\x wants two hex digits"},
      {"type end\\", "a lone \\"},
      {"wait", "wait wants seconds"},
      {"wait soon", "wait wants seconds"},
      {"wait -1", "wait wants seconds"},
      {"wait-for", "wait-for needs the text"},
      {"wait-for \"open", "missing closing \""},
      {"wait-for \"x\" later", "bad time-out"},
      {"quit now", "quit takes nothing"},
  };
  for (const auto& [script, message] : cases) {
    try {
      parse_key_script(script);
      ADD_FAILURE() << script << ": accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << script << ": " << error.what();
    }
  }
}

TEST(KeyScript, LoadsFromAFile) {
  host_test::TempDir dir;
  const std::string path = dir.file("keys.txt");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(path) << "wait 1\nquit\n";
  EXPECT_EQ(load_key_script(path).size(), 2u);
  EXPECT_THROW(load_key_script(dir.file("missing.txt")), HostError);
  std::ofstream(path) << "jump\n";
  try {
    load_key_script(path);
    ADD_FAILURE() << "accepted";
  } catch (const HostError& error) {
    // A mistake in a file is reported with its path in front of the usual line number.
    EXPECT_NE(std::string(error.what()).find(path + ": key script line 1"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace host
