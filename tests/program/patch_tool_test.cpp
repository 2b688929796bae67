// The patch tool against a real built executable: this test program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return output + "\nexit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

std::string self_copy() {
  std::string copy = (std::filesystem::temp_directory_path() /
                      ("corvane-patched-" + std::to_string(getpid()))).string();
  std::filesystem::copy_file("/proc/self/exe", copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

TEST(PatchTool, SetsAFieldInABuiltExecutable) {
  const std::string copy = self_copy();
  const std::string tool = CORVANE_PATCH_TOOL;
  std::string shown = run(tool + " " + copy);
  EXPECT_NE(shown.find("baud_rate      0"), std::string::npos) << shown;
  EXPECT_NE(shown.find("command_key    27"), std::string::npos) << shown;

  EXPECT_NE(run(tool + " " + copy + " baud_rate=0x2580").find("exit 0"), std::string::npos);
  shown = run(tool + " " + copy);
  EXPECT_NE(shown.find("baud_rate      9600"), std::string::npos) << shown;

  // The patched program reads the new value at start-up.
  std::string result = run("CORVANE_EXPECT_BAUD_WORD=9600 " + copy +
                           " --gtest_also_run_disabled_tests"
                           " --gtest_filter=StartUp.DISABLED_ReadsThePatchAreaOfItsOwnFile");
  EXPECT_NE(result.find("[  PASSED  ] 1 test"), std::string::npos) << result;
  EXPECT_EQ(result.find("SKIPPED"), std::string::npos) << result;
  std::filesystem::remove(copy);
}

TEST(PatchTool, RefusesBadAssignmentsAndFilesWithoutTheBlock) {
  const std::string copy = self_copy();
  const std::string tool = CORVANE_PATCH_TOOL;
  const char* bad[] = {"baud_rate=70000", "baud_rate=", "speed=9600", "parity=two",
                       "phone_file=" "0123456789012345678901234567890123456789"
                       "0123456789012345678901234567890123456789"};
  for (const char* assignment : bad)
    EXPECT_NE(run(tool + " " + copy + " '" + assignment + "'").find("exit 2"), std::string::npos) << assignment;
  EXPECT_NE(run(tool + " /etc/hostname").find("no patch area"), std::string::npos);
  EXPECT_NE(run(tool + " /nonexistent/file").find("cannot read"), std::string::npos);
  std::filesystem::remove(copy);
}

}  // namespace
