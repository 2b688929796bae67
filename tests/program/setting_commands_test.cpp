// The setting commands, driven from the menu as a user would.
#include <gtest/gtest.h>

#include <string>

#include "core/setting_commands.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "rig/rig.h"

namespace {

// Boots the program, opens the menu with this key and types a command letter followed by its
// answers. Callbacks set with rig.at copy the settings, the message row and the bell count while
// the program is still running, and the comparisons follow once rig.boot has returned. The
// ShowOperations tests skip the menu and call the display functions inside rig.run. Several
// expected texts end in blanks, because a shorter message has to cover what stood there before.
constexpr char kEsc[] = "\x1b";

struct SelectionCase {
  const char* keys;     // after the command key
  const char* shown;    // row 1 from column 3 after leaving
  Settings expected;
};

// Starts from the defaults, so a table row names only the fields it changes. The lambdas capture
// nothing, which lets them convert to this plain function pointer.
Settings with(void (*change)(Settings&)) {
  Settings s;
  s.baud_rate = 300;
  change(s);
  return s;
}

TEST(SettingCommands, SelectionsStepThroughTheirValues) {
  // Each letter selects a value at once and the last one counts: voez goes through odd and even to
  // zero parity. Return and Esc both leave with the value kept. Keys that select nothing, such as
  // the space and q after v, change nothing. In nxc the c switches CRC off, med turns linefeeds on
  // and off again, and capital letters work like small ones.
  const SelectionCase cases[] = {
      {"voez\r", "Zero Parity", with([](Settings& s) { s.parity = 3; })},
      {"vm\x1b", "Mark Parity", with([](Settings& s) { s.parity = 4; })},
      {"v q\r", "No Parity  ", with([](Settings&) {})},
      {"nx\r", "XMODEM - CRC   ", with([](Settings& s) { s.transfer_mode = 3; })},
      {"nxc\r", "XMODEM - CHKSUM", with([](Settings& s) { s.transfer_mode = 3; s.use_crc = 0; })},
      {"nac\r", "ASCII          ", with([](Settings& s) { s.transfer_mode = 4; s.use_crc = 0; })},
      {"nk\x1b", "KERMIT         ", with([](Settings& s) { s.transfer_mode = 5; })},
      {"me\r", "Linefeeds  Enabled", with([](Settings& s) { s.add_linefeeds = 1; })},
      {"med\r", "Linefeeds Disabled", with([](Settings&) {})},
      {"fh\r", "Half Duplex", with([](Settings& s) { s.half_duplex = 1; })},
      {"FHf\r", "Full Duplex", with([](Settings&) {})},
      {"im\r", "Terminal Type is Monitor", with([](Settings& s) { s.terminal_type = 3; })},
      {"inF\x1b", "Terminal Type is Filter ", with([](Settings& s) { s.terminal_type = 1; })},
  };
  for (const SelectionCase& c : cases) {
    rig::Rig rig;
    rig.type(1.0, std::string(kEsc) + c.keys);
    Settings seen;
    std::string row1;
    // Three seconds after the first key the command has been left, and the program still runs
    // until 4.1 s.
    rig.at(4.0, [&] {
      seen = settings;
      row1 = rig.row(1);
    });
    rig.boot(4.1);
    const std::string shown = c.shown;
    EXPECT_EQ(row1.substr(3, shown.size()), shown) << c.keys;
    // The ten cells after the text must be blank, so no part of the prompt may stay behind it.
    EXPECT_EQ(row1.substr(3 + shown.size(), 10), std::string(10, ' ')) << c.keys << ": the prompt is gone";
    // Clearing the prompt must stop before column 79, or it would cut a hole in the box.
    EXPECT_EQ(uint8_t(row1[79]), 0xBA) << c.keys;
    EXPECT_EQ(seen.parity, c.expected.parity) << c.keys;
    EXPECT_EQ(seen.transfer_mode, c.expected.transfer_mode) << c.keys;
    EXPECT_EQ(seen.use_crc, c.expected.use_crc) << c.keys;
    EXPECT_EQ(seen.add_linefeeds, c.expected.add_linefeeds) << c.keys;
    EXPECT_EQ(seen.half_duplex, c.expected.half_duplex) << c.keys;
    EXPECT_EQ(seen.terminal_type, c.expected.terminal_type) << c.keys;
  }
}

TEST(SettingCommands, SpaceRingsOnlyInTheParityCommand) {
  for (const char* command : {"v", "f"}) {
    rig::Rig rig;
    rig.type(1.0, std::string(kEsc) + command);
    uint64_t before = 0, after = 0;
    // Only the difference is compared, so bells rung before the space do not matter.
    rig.at(1.5, [&] { before = rig.machine().screen().bells(); });
    rig.type(1.6, " ");
    rig.at(2.0, [&] { after = rig.machine().screen().bells(); });
    rig.boot(2.1);
    EXPECT_EQ(after - before, command[0] == 'v' ? 1u : 0u) << command;
  }
}

TEST(SettingCommands, BaudAcceptsTheTableRefusesOthersKeepsOnEmpty) {
  struct Case {
    const char* answers;
    uint16_t rate;
    uint16_t divisor;
    uint64_t bells;
  };
  // The divisor is 115200 / rate: 2400 gives 48 and 38400 gives 3. 1200x counts as 1200. 2500 is
  // not in the table, so it rings and asks again, and the empty answer after it keeps 300. 110
  // rings too, and 600 is then accepted.
  const Case cases[] = {
      {"38400\r", 38400, 3, 0},
      {"2400\r", 2400, 48, 0},
      {"1200x\r", 1200, 96, 0},
      {"2500\r\r", 300, 384, 1},
      {"\r", 300, 384, 0},
      {"110\r600\r", 600, 192, 1},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    rig.type(1.0, std::string(kEsc) + "b");
    uint64_t before = 0;
    rig.at(1.5, [&] { before = rig.machine().screen().bells(); });
    rig.type(1.6, c.answers);
    uint16_t rate = 0;
    uint64_t bells = 0;
    std::string row1;
    rig.at(4.0, [&] {
      rate = settings.baud_rate;
      bells = rig.machine().screen().bells() - before;
      row1 = rig.row(1);
    });
    rig.boot(4.1);
    EXPECT_EQ(rate, c.rate) << c.answers;
    // Checks the UART itself, since the setting could change without the line following.
    EXPECT_EQ(rig.machine().uart(0).divisor(), c.divisor) << c.answers;
    EXPECT_EQ(bells, c.bells) << c.answers;
    const std::string shown = std::to_string(c.rate) + " baud";
    EXPECT_EQ(row1.substr(3, shown.size() + 5), shown + "     ") << c.answers;
  }
}

// The order matters: the stored 9 still works as odd parity until show_parity puts 0 in its place.
TEST(ShowOperations, ParityOutOfRangeIsResetWhenShown) {
  rig::Rig rig({.patches = {{patch_offset::parity, 9}}});
  rig.run([&] {
    EXPECT_EQ(apply_parity('A', settings.parity), 193);  // 9 & 7 = 1: odd
    show_parity();
    EXPECT_EQ(settings.parity, 0);
  });
}

TEST(ShowOperations, CommandKeyDescriptions) {
  struct Case {
    uint8_t key;
    const char* text;
  };
  // Control codes appear with a caret and their name, and extended keys by key name: 0xBB is scan
  // code 0x3B with bit 7 set, which is F1. A printable code such as 0x7E falls back to
  // hexadecimal. Every description is padded to eight characters, so a short one covers a longer
  // one.
  const Case cases[] = {
      {0x1B, "Command Key is ^[, ESC "},
      {0x01, "Command Key is ^A, soh "},
      {0xBB, "Command Key is F1      "},
      {0x7E, "Command Key is 0x7e    "},
      {0xD3, "Command Key is DEL     "},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    rig.run([&] {
      scr_goto(10, 0);
      // The key is passed in, so the installed command key plays no part.
      show_command_key(c.key);
    });
    EXPECT_EQ(rig.row(10).substr(0, std::string(c.text).size()), c.text) << int(c.key);
  }
}

}  // namespace
