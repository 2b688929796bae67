// Conversation capture against real files on the rig's drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"
#include "rig/rig.h"

namespace {

// An array, so callers wrap it in std::string before adding text with +.
constexpr char kEsc[] = "\x1b";
namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the rig starts. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

int files_in(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

rig::RigOptions fast_line() { return {.patches = {{patch_offset::baud_rate, 9600}}}; }

TEST(Capture, PlusNameAppendsAndPlainNameReplaces) {
  struct Case {
    const char* answer;
    std::string file;
  };
  // Both cases start from the same old file: the plus sign keeps "earlier text" in front of the
  // new line, the plain name drops it.
  const Case cases[] = {{"+old.log\r", "earlier text\nhello\r\n"}, {"old.log\r", "hello\r\n"}};
  for (const Case& c : cases) {
    rig::Rig rig(fast_line());
    write_file(fs::path(rig.drive_dir()) / "old.log", "earlier text\n");
    rig.type(1.0, std::string(kEsc) + "c");
    rig.type(1.5, c.answer);
    rig.say(3.0, "hello\r\n");
    rig.type(3.5, std::string(kEsc) + "s");
    std::string started, stopped;
    // Read just before the host's text at 3.0 s. The calls before boot only schedule work; the
    // lambdas fill these strings while boot runs, so the checks must come after it.
    rig.at(2.9, [&] { started = rig.row(1).substr(3, 26); });
    rig.at(4.5, [&] { stopped = rig.row(1).substr(3, 23); });
    rig.boot(5);
    EXPECT_EQ(started, "Now saving text in OLD.LOG") << c.answer;
    EXPECT_EQ(stopped, "Text collection stopped") << c.answer;
    EXPECT_EQ(read_file(fs::path(rig.drive_dir()) / "old.log"), c.file) << c.answer;
    // The answer is typed in lower case but shown as OLD.LOG. On a host with case-sensitive names
    // a second file would make the count 2.
    EXPECT_EQ(files_in(rig.drive_dir()), 1) << "the name matched the existing file";
  }
}

TEST(Capture, SteadyStreamSendsXoffOnceAndXonAfterTheWrite) {
  // 4,000 bytes of memory give a capture buffer of 800 bytes.
  rig::RigOptions options = fast_line();
  options.memory_bytes = 4000;
  rig::Rig rig(options);
  rig.peer().honours_xon_xoff = true;
  std::string stream;
  // 1,500 bytes overfill the 800-byte buffer once and leave 700 for the stop to write. The running
  // alphabet makes a lost or doubled byte show up in the file comparison.
  for (int i = 0; i < 1500; ++i) stream.push_back(char('a' + i % 26));
  rig.type(1.0, std::string(kEsc) + "c");
  rig.type(1.5, "steady.txt\r");
  rig.say(3.0, stream);
  rig.type(9.0, std::string(kEsc) + "s");
  rig.boot(10);
  const std::string& sent = rig.peer().sent;
  const size_t xoff = sent.find('\x13'), xon = sent.find('\x11');
  ASSERT_NE(xoff, std::string::npos);
  ASSERT_NE(xon, std::string::npos);
  EXPECT_LT(xoff, xon);
  // The next XOFF after the first must be the same one as the next XOFF after the first XON, so
  // none lies between them. If there is no second XOFF, both searches give npos and still agree.
  EXPECT_EQ(sent.find('\x13', xoff + 1), sent.find('\x13', xon)) << "one XOFF per filling";
  EXPECT_EQ(read_file(fs::path(rig.drive_dir()) / "STEADY.TXT"), stream);
}

TEST(Capture, QuietLineWritesMoreThanEightyBytesAfterASecond) {
  // The two counts sit on either side of the limit: 81 bytes are written once the line is quiet,
  // 80 stay in the buffer.
  for (size_t count : {81u, 80u}) {
    rig::Rig rig(fast_line());
    rig.type(1.0, std::string(kEsc) + "c");
    rig.type(1.5, "quiet.txt\r");
    rig.say(3.0, std::string(count, 'q'));  // done by 3.09 s at 9,600 bit/s
    const fs::path file = fs::path(rig.drive_dir()) / "QUIET.TXT";
    // 99 is no expected size, so a callback that did not run fails the test. The last byte lands
    // at about 3.08 s, which puts the end of the quiet second between the looks at 4.0 and 4.25 s.
    uintmax_t at_4_0 = 99, at_4_25 = 99, at_6 = 99;
    rig.at(4.0, [&] { at_4_0 = fs::file_size(file); });
    rig.at(4.25, [&] { at_4_25 = fs::file_size(file); });
    rig.at(6.0, [&] { at_6 = fs::file_size(file); });
    rig.boot(6.1);
    EXPECT_EQ(at_4_0, 0u) << count;
    EXPECT_EQ(at_4_25, count == 81 ? 81u : 0u) << count;
    EXPECT_EQ(at_6, count == 81 ? 81u : 0u) << count;
  }
}

TEST(Capture, FullDiskSaysSoAndKeepsWhatWasWritten) {
  rig::RigOptions options = fast_line();
  // Room for half of the 200 bytes sent, so the write is cut short and the file must hold exactly
  // the first 100.
  options.drive_size_bytes = 100;
  rig::Rig rig(options);
  std::string stream;
  for (int i = 0; i < 200; ++i) stream.push_back(char('A' + i % 26));
  rig.type(1.0, std::string(kEsc) + "c");
  rig.type(1.5, "full.log\r");
  rig.say(3.0, stream);
  std::string message;
  rig.at(4.6, [&] { message = rig.row(1).substr(3, 38); });
  rig.type(5.0, std::string(kEsc) + "s");
  std::string after_stop;
  rig.at(6.0, [&] { after_stop = rig.row(1).substr(3, 20); });
  rig.boot(6.5);
  EXPECT_EQ(message, "Disk full collecting text in FULL.LOG!");
  EXPECT_EQ(read_file(fs::path(rig.drive_dir()) / "FULL.LOG"), stream.substr(0, 100));
  // The full disk has already ended the capture, so the later stop command finds nothing to stop.
  EXPECT_EQ(after_stop, "Not collecting text!");
}

TEST(Capture, QuittingWhileCapturingLosesNothing) {
  rig::Rig rig(fast_line());
  rig.type(1.0, std::string(kEsc) + "c");
  rig.type(1.5, "+last.log\r");
  // Fourteen bytes are too few for the quiet-line write, and the quit follows 0.1 s later, so the
  // file can be complete only if quitting writes the buffer.
  rig.say(3.0, "the last words");
  rig.type(3.1, std::string(kEsc) + "q");
  EXPECT_EQ(rig.boot(10), 0);
  EXPECT_EQ(read_file(fs::path(rig.drive_dir()) / "LAST.LOG"), "the last words");
}

TEST(Capture, SecondStartIsRefusedAndStopWithoutCaptureSaysSo) {
  rig::Rig rig(fast_line());
  // The stop comes before any capture has begun; the two starts follow, the second while ONE.LOG
  // is still open.
  rig.type(1.0, std::string(kEsc) + "s");
  std::string not_collecting, already;
  rig.at(1.5, [&] { not_collecting = rig.row(1).substr(3, 20); });
  rig.type(2.0, std::string(kEsc) + "c");
  rig.type(2.5, "one.log\r");
  rig.type(4.0, std::string(kEsc) + "c");
  rig.at(4.5, [&] { already = rig.row(1).substr(3, 40); });
  rig.boot(5);
  EXPECT_EQ(not_collecting, "Not collecting text!");
  EXPECT_EQ(already, "Already collecting text in file ONE.LOG!");
}

}  // namespace
