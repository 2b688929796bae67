// Headless runs of a small stand-in program on a real PC stand-in: it
// greets, then echoes each key it reads through the BIOS until 'q' ends it
// with exit code 7.
#include "host/run/headless_host.h"

#include <gtest/gtest.h>

#include <string>

#include "host/run/key_script.h"
#include "host/run/screen_text.h"
#include "platform/cpu/cpu_api.h"
#include "platform/boards/pc_machine.h"
#include "platform/consoles/text_screen.h"
#include "temp_dir.h"

namespace host {
namespace {

// BIOS teletype output: prints AL at the cursor and advances it, so the text lands on the screen
// that wait-for and the dumps read.
void teletype(char c) {
  cpu::Regs regs;
  regs.set_ah(0x0E);
  regs.set_al(uint8_t(c));
  cpu::int86(0x10, regs);
}

void print(const char* text) {
  for (; *text; ++text) teletype(*text);
}

// The scan code of the last key read, for the test to look at.
uint8_t g_last_scan = 0;

// Has no return: the loop ends when 'q' calls the DOS exit or when the host powers the machine
// off.
int echo_program(int, char**) {
  print("Ready> ");
  for (;;) {
    cpu::Regs key;
    key.set_ah(0x00);
    // Blocks until a key is there, then gives its character in AL and its scan code in AH.
    cpu::int86(0x16, key);
    g_last_scan = key.ah();
    if (key.al() == 'q') {
      cpu::Regs exit;
      // AH 4C is the DOS call that ends a program, and AL 07 is the exit code.
      exit.ax = 0x4C07;
      cpu::int86(0x21, exit);
    }
    // A zero character marks a key that has only a scan code, such as F1.
    if (key.al() == 0) {
      print("<ext>");
    } else {
      teletype(char(key.al()));
    }
  }
}

struct ScriptRun {
  // The program's exit code, or -1 when the host powered the machine off.
  int result;
  std::string failure;
  double seconds;  // virtual
  std::string dump;
};

// The host is declared before the machine that points to it, so it is destroyed after it. It must
// be attached before the run, and the screen and clock are read while the machine still exists.
ScriptRun run_script(const std::string& script) {
  HeadlessHost host(parse_key_script(script));
  platform::MachineConfig config;
  config.clock = platform::ClockMode::fast;
  config.host = &host;
  platform::PcMachine machine(config);
  host.attach(machine);
  const int result = machine.run(echo_program);
  return ScriptRun{result, host.failure(), double(machine.now_ns()) / 1e9,
             screen_dump_text(machine.screen())};
}

std::string first_line(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

TEST(HeadlessHost, TypesWaitsAndWatchesTheScreen) {
  // Waiting for "world<ext>" holds the script until the program has echoed F1. The line after quit
  // must leave no trace on the screen.
  const ScriptRun run = run_script(
      "wait-for Ready>\n"
      "type hello, world\n"
      "key F1\n"
      "wait-for world<ext>\n"
      "wait 2.5\n"
      "type !\n"
      "quit\n"
      "type never typed\n");
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.result, -1) << "quit powers the machine off";
  EXPECT_EQ(first_line(run.dump), "Ready> hello, world<ext>!");
  EXPECT_GE(run.seconds, 2.5);
  EXPECT_LT(run.seconds, 10.0);
}

TEST(HeadlessHost, TheEndOfTheScriptPowersOff) {
  const ScriptRun run = run_script("type ab\nwait 60");
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(first_line(run.dump), "Ready> ab");
  EXPECT_GE(run.seconds, 60.0) << "the wait passes on the virtual clock";
}

TEST(HeadlessHost, TheProgramEndingEndsTheRun) {
  // 'x' is echoed and 'q' exits with 7, which must cut the 100-second wait short.
  const ScriptRun run = run_script("type xq\nwait 100\n");
  EXPECT_EQ(run.result, 7);
  EXPECT_EQ(run.failure, "");
  EXPECT_LT(run.seconds, 100.0);
}

TEST(HeadlessHost, AWaitForThatTimesOutFails) {
  const ScriptRun run = run_script("# first\ntype abc\nwait-for xyz 3\ntype more\n");
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.failure, "key script line 3: \"xyz\" did not appear on the screen");
  EXPECT_EQ(first_line(run.dump), "Ready> abc") << "nothing after the failed step is typed";
  EXPECT_GE(run.seconds, 3.0);
}

TEST(HeadlessHost, KeysArriveWithTheirScanCodes) {
  const std::pair<std::string, uint8_t> cases[] = {
      {"key Enter", 0x1C}, {"key Up", 0x48}, {"key C-c", 0x2E}, {"type A", 0x1E}, {"key F10", 0x44},
  };
  for (const auto& [line, scan] : cases) {
    // Cleared so that a key that never arrives cannot pass on the code of the case before.
    g_last_scan = 0;
    run_script(line + "\nwait 1");
    EXPECT_EQ(g_last_scan, scan) << line;
  }
}

TEST(HeadlessHost, TheScreenDumpIsUtf8) {
  // The doubled backslashes leave the escapes to the script parser. The four bytes are shown as
  // their code page 437 glyphs, which the dump writes in UTF-8.
  const ScriptRun run = run_script("type \\xC9\\xCD\\xBB\\x01\nwait 1");
  EXPECT_EQ(first_line(run.dump), "Ready> ╔═╗☺");
  size_t lines = 0;
  for (char c : run.dump) lines += c == '\n';
  EXPECT_EQ(lines, 25u);
}

TEST(HeadlessHost, TheDumpGoesToAFile) {
  host_test::TempDir dir;
  platform::MachineConfig config;
  config.clock = platform::ClockMode::fast;
  HeadlessHost host(parse_key_script("type hi\nwait 1"));
  config.host = &host;
  platform::PcMachine machine(config);
  host.attach(machine);
  machine.run(echo_program);
  write_screen_dump(machine.screen(), dir.file("screen.txt"));
  EXPECT_EQ(first_line(host_test::read_file(dir.file("screen.txt"))), "Ready> hi");
  // The directory does not exist, and a dump that cannot be written must throw rather than be lost
  // quietly.
  EXPECT_ANY_THROW(write_screen_dump(machine.screen(), dir.file("no/such/dir/screen.txt")));
}

}  // namespace
}  // namespace host
