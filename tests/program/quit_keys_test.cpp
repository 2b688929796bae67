// The keys a host types to make the program quit as its user would: offered
// only while terminal mode waits for keys, and they do quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "core/settings.h"
#include "rig/rig.h"

namespace {

std::vector<uint8_t> offered() {
  uint8_t keys[2] = {};
  const int count = quit_keys(keys);
  return std::vector<uint8_t>(keys, keys + (count > 0 ? count : 0));
}

TEST(QuitKeys, OfferedOnlyWhileTerminalModeWaitsForKeys) {
  rig::Rig rig;
  std::vector<uint8_t> in_terminal_mode, at_the_prompt, back_in_terminal_mode;
  rig.at(1.0, [&] { in_terminal_mode = offered(); });
  rig.type(1.5, "\x1b" "c");  // the capture command's file name prompt
  rig.at(3.0, [&] { at_the_prompt = offered(); });
  rig.type(3.5, "\r");  // no name: back to terminal mode
  rig.at(5.0, [&] { back_in_terminal_mode = offered(); });
  rig.boot(5.5);
  EXPECT_EQ(in_terminal_mode, (std::vector<uint8_t>{0x1B, 'Q'}));
  EXPECT_EQ(at_the_prompt, std::vector<uint8_t>{});
  EXPECT_EQ(back_in_terminal_mode, (std::vector<uint8_t>{0x1B, 'Q'}));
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
