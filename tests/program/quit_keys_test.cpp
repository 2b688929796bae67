// The keys a host types to make the program quit as its user would: in
// terminal mode the quit, elsewhere the keys that lead out of the wait, and
// the quit keys do quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "core/settings.h"
#include "rig/rig.h"

namespace {

uint16_t g_wait = 0;

std::vector<uint8_t> offered() {
  uint8_t keys[2] = {};
  const int count = quit_keys(keys, g_wait);
  return std::vector<uint8_t>(keys, keys + (count > 0 ? count : 0));
}

// Where the program waits, what leads out of there, and whether it is a
// wait other than the one before.
TEST(QuitKeys, WhatLeadsOutOfEachWait) {
  rig::Rig rig;
  struct Seen {
    std::vector<uint8_t> keys;
    uint16_t wait;
  };
  std::vector<Seen> seen;
  auto look = [&](double t) {
    rig.at(t, [&] {
      std::vector<uint8_t> keys = offered();
      seen.push_back({keys, g_wait});
    });
  };
  look(1.0);                   // terminal mode
  look(1.2);                   // still there
  rig.type(1.5, "\x1b");       // the command menu
  look(2.0);
  rig.type(2.5, "c");          // the capture command's file name prompt
  look(3.0);
  rig.type(3.5, "\r");         // no name: back to terminal mode
  look(5.0);
  rig.type(5.5, "\x1b" "i");   // the terminal type's choices
  look(7.0);
  rig.type(7.5, "\r");
  look(9.0);
  rig.boot(9.5);
  const std::vector<uint8_t> quit{0x1B, 'Q'};
  const std::vector<std::vector<uint8_t>> expected{
      quit, quit, {'Q'}, {21, '\r'}, quit, {'\r'}, quit};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].keys, expected[i]) << i;
  EXPECT_EQ(seen[1].wait, seen[0].wait) << "one wait while terminal mode polls";
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_NE(seen[i].wait, seen[i - 1].wait) << i;
}

// Whatever the installed command key, the keys offered quit the program:
// "Returning to DOS" and exit code 0. A command key of 0 offers nothing,
// since no key has that code.
TEST(QuitKeys, TheKeysOfferedQuitWhateverTheCommandKey) {
  for (const uint16_t command_key : {0x1B, 0x1D, 0xBB}) {
    SCOPED_TRACE(command_key);
    rig::Rig rig({.patches = {{patch_offset::command_key, command_key}}});
    std::vector<uint8_t> keys;
    rig.at(1.0, [&] {
      keys = offered();
      for (uint8_t key : keys) rig.machine().keyboard().push_key(key, 0);
    });
    EXPECT_EQ(rig.boot(5), 0);
    EXPECT_EQ(keys, (std::vector<uint8_t>{uint8_t(command_key), 'Q'}));
    EXPECT_TRUE(rig.screen_shows("Returning to DOS"));
  }
  rig::Rig rig({.patches = {{patch_offset::command_key, 0}}});
  std::vector<uint8_t> keys{1};
  rig.at(1.0, [&] { keys = offered(); });
  rig.boot(1.5);
  EXPECT_EQ(keys, std::vector<uint8_t>{});
}

}  // namespace
