// The patch tool against a real built executable (this test program
// itself), and against small files holding just a patch area.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"

namespace {

// Runs the patch tool as a separate process through the shell and judges it by one string that
// joins its output and its exit code. The subjects are temporary files named after the process id:
// a full copy of the running executable, or a small fixture built from patch_area. A test makes
// its file, runs the tool with assignments, then runs it again without any and searches the
// listing for the field's line. The first test also starts the patched copy itself. File names
// repeat within one process, so the tests remove a file when they are done with it.
std::string run(const std::string& command) {
  std::string output;
  // Stderr joins the pipe, so refusals and listings can be searched in the same string.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose waits for the child and returns a wait status, not the exit code, so the status has to
  // be unpacked below.
  int status = pclose(pipe);
  // The exit code gets a line of its own that tests can search for. A status that is no normal
  // exit becomes -1, which cannot match "exit 0".
  return output + "\nexit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

std::string self_copy() {
  // The process id keeps test programs that run at the same time from sharing a copy.
  std::string copy = (std::filesystem::temp_directory_path() /
                      ("corvane-patched-" + std::to_string(getpid()))).string();
  // /proc/self/exe is the binary now running. Patching happens on a copy because Linux refuses
  // writes to an executable in use. copy_file carries the permission bits over, so the copy can be
  // started.
  std::filesystem::copy_file("/proc/self/exe", copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// A file laid out as a program file: a 512-byte header, then the shipped
// patch area (as this program holds it), then code. `poke` changes a byte
// of the block first.
std::string small_program_file(std::pair<uint16_t, uint8_t> poke = {0, 0}) {
  // These zero bytes stand in for the header, so the block starts at file offset 512 and not at 0.
  std::string bytes(512, '\0');
  for (size_t i = 0; i < patch_offset::size; ++i) bytes += char(patch_area.bytes[i]);
  // Offset 0 means "no change", so the block's first byte cannot be poked. An offset of
  // patch_offset::parity lands at 512 plus that offset in the file.
  if (poke.first != 0) bytes[512 + poke.first] = char(poke.second);
  bytes += std::string(64, '\x90');
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("corvane-patch-fixture-" + std::to_string(getpid()))).string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// Goes from the listing of the shipped values through one assignment to a new start of the patched
// copy, so it checks both that the tool wrote the word and that the program reads it from there.
TEST(PatchTool, SetsAFieldInABuiltExecutable) {
  const std::string copy = self_copy();
  const std::string tool = CORVANE_PATCH_TOOL;
  std::string shown = run(tool + " " + copy);
  EXPECT_NE(shown.find("baud_rate      0"), std::string::npos) << shown;
  EXPECT_NE(shown.find("command_key    27"), std::string::npos) << shown;

  // 0x2580 is 9600: the tool takes hexadecimal and lists the value in decimal.
  EXPECT_NE(run(tool + " " + copy + " baud_rate=0x2580").find("exit 0"), std::string::npos);
  shown = run(tool + " " + copy);
  EXPECT_NE(shown.find("baud_rate      9600"), std::string::npos) << shown;

  // The patched program reads the new value at start-up.
  std::string result = run("CORVANE_EXPECT_BAUD_WORD=9600 " + copy +
                           " --gtest_also_run_disabled_tests"
                           " --gtest_filter=StartUp.DISABLED_ReadsThePatchAreaOfItsOwnFile");
  EXPECT_NE(result.find("[  PASSED  ] 1 test"), std::string::npos) << result;
  // The disabled test skips itself when its environment variable is missing. A skip would say
  // nothing about the patched word, so it must not pass for success.
  EXPECT_EQ(result.find("SKIPPED"), std::string::npos) << result;
  std::filesystem::remove(copy);
}

// Each assignment on a fresh copy: the exit code, what stderr says, and
// the field's line in the listing afterwards (unchanged when refused).
TEST(PatchTool, TakesOnlyValuesTheProgramCanUse) {
  struct Case {
    const char* assignment;
    int exit_code;
    const char* said;        // in the output of the assignment
    const char* shown_line;  // in the listing afterwards
  };
  // One character more than the 79 that phone_file can hold.
  const std::string too_long_name(80, 'x');
  // Values are taken as numbers or by name: parity=even is stored as 2. For escape_key, 0xBB is
  // 187, and 187 - 128 gives scan code 59. A refused row expects the shipped value in the listing.
  // The last two rows name no field to look up, so their empty shown_line asks only for a line
  // end.
  const Case cases[] = {
      {"parity=9", 2, "parity takes 0 None, 1 Odd, 2 Even, 3 Zero, 4 Mark, not '9'", "parity         0      None"},
      {"parity=even", 0, "", "parity         2      Even"},
      {"parity=4", 0, "", "parity         4      Mark"},
      {"parity=two", 2, "parity takes", "parity         0      None"},
      {"terminal_type=7", 2, "terminal_type takes 0 None, 1 Filter, 2 VT102, 3 Monitor", "terminal_type  2      VT102"},
      {"terminal_type=monitor", 0, "", "terminal_type  3      Monitor"},
      {"command_key=300", 2, "command_key takes a key code from 1 to 255, not '300'", "command_key    27     ESC"},
      {"command_key=0", 2, "from 1 to 255", "command_key    27     ESC"},
      {"command_key=29", 0, "", "command_key    29     Ctrl-]"},
      {"escape_key=0xBB", 0, "", "escape_key     187    extended key, scan code 59 (F1)"},
      {"transfer_mode=0", 2, "1 Tovrin, 2 MODEM7, 3 XMODEM, 4 ASCII, 5 Kermit", "transfer_mode  1      Tovrin"},
      {"transfer_mode=kermit", 0, "", "transfer_mode  5      Kermit"},
      {"use_crc=2", 2, "0 checksum, 1 CRC", "use_crc        1      CRC"},
      {"add_linefeeds=1", 0, "", "add_linefeeds  1      on"},
      {"half_duplex=half", 0, "", "half_duplex    1      half"},
      {"com_port=2", 2, "0 COM1, 1 COM2", "com_port       0      COM1"},
      {"com_port=1", 0, "", "com_port       1      COM2"},
      {"so_mode=4", 0, "", "so_mode        4      modem command before shift-out (SO U 1)"},
      {"so_mode=65536", 2, "so_mode takes a number from 0 to 65535", "so_mode        1      none"},
      {"baud_rate=3", 2, "a speed code (0 = 300, 1 = 1200, 2 = 9600) or a rate:", "baud_rate      0      300 bit/s"},
      {"baud_rate=2", 0, "", "baud_rate      2      9600 bit/s"},
      {"baud_rate=38400", 0, "", "baud_rate      38400  38400 bit/s"},
      {"baud_rate=70000", 2, "baud_rate takes", "baud_rate      0      300 bit/s"},
      {"baud_rate=-1", 2, "baud_rate takes", "baud_rate      0      300 bit/s"},
      {"baud_rate=", 2, "baud_rate takes", "baud_rate      0      300 bit/s"},
      {"phone_file=DIAL.TXT", 0, "", "phone_file     \"DIAL.TXT\""},
      {"speed=9600", 2, "no field named 'speed' (fields: command_key escape_key", ""},
      {"speed", 2, "'speed' is not NAME=VALUE", ""},
  };
  const std::string tool = CORVANE_PATCH_TOOL;
  for (const Case& c : cases) {
    // A new fixture for each row keeps a value set by one row out of the next row's listing.
    const std::string copy = small_program_file();
    // The quotes hand the assignment to the tool as one argument that the shell leaves alone.
    const std::string said = run(tool + " " + copy + " '" + c.assignment + "'");
    EXPECT_NE(said.find("exit " + std::to_string(c.exit_code)), std::string::npos) << c.assignment << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.assignment << ": " << said;
    const std::string shown = run(tool + " " + copy);
    // The newline pins the end of the line, so a longer description after the expected text fails.
    EXPECT_NE(shown.find(std::string(c.shown_line) + "\n"), std::string::npos) << c.assignment << ": " << shown;
    std::filesystem::remove(copy);
  }
  // Both remaining checks share this fixture, which works because neither of them may change it.
  const std::string copy = small_program_file();
  EXPECT_NE(run(tool + " " + copy + " phone_file=" + too_long_name).find("phone_file holds at most 79 characters"),
            std::string::npos);
  // One bad assignment among good ones writes nothing.
  run(tool + " " + copy + " parity=1 parity=9");
  // parity=1 came first and was valid by itself, so a listing that still shows 0 proves that
  // nothing is written before all assignments are checked.
  EXPECT_NE(run(tool + " " + copy).find("parity         0      None"), std::string::npos);
  std::filesystem::remove(copy);
}

// A value written by hand that the program cannot use is shown as such.
TEST(PatchTool, ShowsAValueOutOfRangeAsSuch) {
  // The value 9 goes in while the fixture is built, because the tool refuses parity=9 as an
  // assignment.
  const std::string copy = small_program_file({patch_offset::parity, 9});
  EXPECT_NE(run(std::string(CORVANE_PATCH_TOOL) + " " + copy).find("parity         9      out of range"),
            std::string::npos);
  std::filesystem::remove(copy);
}

// Each refusal must end in a message and exit code 1, for a missing file and for paths that are no
// regular file as well as for a file without the block.
TEST(PatchTool, RefusesFilesWithoutTheBlockAndNeverAborts) {
  const std::string tool = CORVANE_PATCH_TOOL;
  const std::string dir = std::filesystem::temp_directory_path().string();
  struct Case {
    std::string command;
    std::string said;
  };
  // The directory is tried with and without an assignment, since listing and writing must both
  // refuse it. /dev/zero has no end, so a tool that tried to read all of it would not come back.
  const Case cases[] = {
      {tool + " /etc/hostname", "no patch area in /etc/hostname\n"},
      {tool + " /nonexistent/file", "cannot read /nonexistent/file: No such file or directory\n"},
      {tool + " " + dir, "cannot read " + dir + ": it is a directory\n"},
      {tool + " " + dir + " parity=1", "cannot read " + dir + ": it is a directory\n"},
      {tool + " /dev/zero", "cannot read /dev/zero: it is not a regular file\n"},
  };
  for (const Case& c : cases) {
    const std::string said = run(c.command);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // The leading newline ties the match to the line that run() adds, not to the tool's own
    // message.
    EXPECT_NE(said.find("\nexit 1"), std::string::npos) << said;
  }
}

}  // namespace
