// Start-up: memory, buffer layout, the command line and the patch area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "rig/rig.h"

namespace {

// Takes start-up from both ends: whole boots with chosen memory, command tail or patched words,
// and direct calls to the layout and command line functions with tables of inputs. rig.boot shows
// how the program ends or what it leaves on the screen, while rig.run looks at settings after
// start-up has filled them from the patch area. This minimum, 25 * 80 + 1024 = 3024 bytes, is the
// border that the first two tests approach from either side.
constexpr uint32_t kPcMinimum = 25 * 80 + 1024;

TEST(StartUp, TooLittleMemoryStopsWithTheFatalMessageAndExitCode1) {
  rig::Rig rig({.memory_bytes = kPcMinimum - 1});
  EXPECT_EQ(rig.boot(5), 1);
  EXPECT_EQ(rig.row_trimmed(0), "**** Fatal error: not enough memory ****");
  EXPECT_EQ(rig.row_trimmed(1), "**** Vesk cannot be run ****");
  EXPECT_GE(rig.machine().screen().bells(), 2u);
  // Nothing was touched: the port was never opened.
  EXPECT_TRUE(rig.peer().dtr_changes.empty());
  // On a PC, OUT2 lets the UART's interrupt through, so it must still be off when start-up gives
  // up.
  EXPECT_FALSE(rig.machine().uart(0).out2());
}

TEST(StartUp, OneByteMoreRunsWithTheBanner) {
  rig::Rig rig({.memory_bytes = kPcMinimum});
  EXPECT_EQ(rig.boot(2), -1);  // still running when switched off
  EXPECT_TRUE(rig.screen_shows("Corvane - Dunmore  5 November 1985  v3.4    -    Type ESCape for Menu"));
  EXPECT_TRUE(rig.peer().dtr);
  // The ring gets one tenth of the memory: 302 of 3024 bytes.
  EXPECT_EQ(receive_ring.size, int32_t(kPcMinimum / 10));
}

TEST(StartUp, BufferLayoutSplitsTenths) {
  struct Case {
    uint32_t available;
    uint16_t screen_copy, capture;
    int32_t ring;
  };
  // Memory is cut into whole tenths, 7 for the screen copy, 2 for capture and 1 for the ring.
  // 65535 / 10 is 6553, which gives 45871, 13106 and 6553. 3029 gives the same sizes as 3024,
  // because both have tenths of 302.
  const Case cases[] = {
      {65535, 45871, 13106, 6553},
      {1u << 20, 45871, 13106, 6553},  // capped at 65,535
      {3024, 2114, 604, 302},
      {3029, 2114, 604, 302},  // the remainder is not used
  };
  for (const Case& c : cases) {
    BufferLayout layout = buffer_layout(c.available);
    EXPECT_EQ(layout.screen_copy_size, c.screen_copy) << c.available;
    EXPECT_EQ(layout.capture_size, c.capture) << c.available;
    EXPECT_EQ(layout.ring_size, c.ring) << c.available;
  }
  EXPECT_EQ(minimum_buffer_memory(25, 80), kPcMinimum);
}

TEST(StartUp, CommandLineSwitchesChooseThePort) {
  struct Case {
    std::vector<std::string> args;
    int16_t port;
  };
  // The port is the digit minus one, so /2 gives 1. The last switch wins, across arguments and
  // within one such as /3/2, but /2x/3 stays at 2. A digit without the slash right before it
  // changes nothing, as in 2, -2 and /a2.
  const Case cases[] = {
      {{"/1"}, 0},       {{"/2"}, 1},         {{"2"}, 0},   {{"/3/2"}, 1},
      {{"x/2"}, 1},      {{"/2", "/3"}, 2},   {{"/a2"}, 0}, {{"/A/9"}, 8},
      {{"/2x/3"}, 1},    {{}, 0},             {{"/"}, 0},   {{"-2"}, 0},
  };
  for (const Case& c : cases) {
    // argv needs writable strings, so the arguments are copied out of the const table.
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv{const_cast<char*>("C:\\CORVANE.EXE")};
    for (std::string& a : storage) argv.push_back(a.data());
    // settings is global, so the port of the row before would show through where no switch is
    // found.
    settings.com_port = 0;
    read_command_line(int(argv.size()), argv.data(), '/');
    EXPECT_EQ(settings.com_port, c.port) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(StartUp, CommandTailReachesTheProgram) {
  // Sends the switch through the whole start-up, where the test above calls the parser alone.
  rig::Rig rig({.command_tail = "/2"});
  rig.run([] { EXPECT_EQ(settings.com_port, 1); });
}

TEST(StartUp, ShippedPatchAreaGivesTheDefaults) {
  rig::Rig rig;
  rig.run([] {
    EXPECT_EQ(settings.command_key, 0x1B);
    EXPECT_EQ(settings.escape_key, 0x1B);
    EXPECT_EQ(settings.terminal_type, 2);
    EXPECT_EQ(settings.add_linefeeds, 0);
    EXPECT_EQ(settings.half_duplex, 0);
    EXPECT_EQ(settings.transfer_mode, 1);
    EXPECT_EQ(settings.use_crc, 1);
    EXPECT_EQ(settings.baud_rate, 300);
    EXPECT_EQ(settings.parity, 0);
    EXPECT_EQ(settings.com_port, 0);
  });
  // The shipped speed word is the code 0. Start-up turns it into 300, and 115200 / 300 is 384.
  EXPECT_EQ(rig.machine().uart(0).divisor(), 384);
}

// Codes 1 and 2 are translated to 1200 and 9600, while other words are taken as the rate itself. A
// word of 3 stays in settings.baud_rate as it is, although the line does not follow it.
TEST(StartUp, PatchedSpeedCodes) {
  struct Case {
    uint16_t patched;
    uint16_t rate;
    uint16_t divisor;  // what the line runs at afterwards
  };
  // 3 is no rate of the table: the line stays at com_open's 115,200.
  const Case cases[] = {{2, 9600, 12}, {1, 1200, 96}, {2400, 2400, 48}, {3, 3, 1}};
  for (const Case& c : cases) {
    rig::Rig rig({.patches = {{patch_offset::baud_rate, c.patched}}});
    uint16_t seen = 0;
    rig.run([&] { seen = settings.baud_rate; });
    EXPECT_EQ(seen, c.rate) << c.patched;
    EXPECT_EQ(rig.machine().uart(0).divisor(), c.divisor) << c.patched;
  }
}

// Run only by PatchTool.SetsAFieldInABuiltExecutable, on a patched copy of
// this test program: the copy must read what the tool wrote.
TEST(StartUp, DISABLED_ReadsThePatchAreaOfItsOwnFile) {
  const char* expected = std::getenv("CORVANE_EXPECT_BAUD_WORD");
  if (!expected) GTEST_SKIP() << "run on a patched copy by the patch tool test";
  // Compares the raw word of the patch area, before start-up translates speed codes.
  EXPECT_EQ(patch_word(patch_offset::baud_rate), std::atoi(expected));
  EXPECT_EQ(patch_word(patch_offset::command_key), 0x1B);
}

}  // namespace
