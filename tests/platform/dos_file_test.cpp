// Files by handle: create, open, read, write, seek, close, and the names
// that lead to them.
#include <sys/stat.h>

#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

using DosFileTest = DosFixture;

// Handles 0 to 4 are the standard devices, so files start at 5. Reads and writes move one shared
// pointer; seek method 0 counts from the start, 1 from the pointer, 2 from the end. With 12 bytes,
// -5 from the end gives 7.
TEST_F(DosFileTest, WrittenBytesReadBackAfterSeeking) {
  int handle = create("DATA.BIN");
  ASSERT_GE(handle, 5);
  EXPECT_EQ(write(handle, "hello, world"), 12);
  EXPECT_EQ(seek(handle, 0, 7), 7);
  EXPECT_EQ(read(handle, 100), "world");
  EXPECT_EQ(read(handle, 100), "");  // at the end
  EXPECT_EQ(seek(handle, 2, -5), 7);
  EXPECT_EQ(seek(handle, 1, -7), 0);
  EXPECT_EQ(read(handle, 5), "hello");
  // The read left the pointer at 5, so +2 gives 7, and WORLD replaces world without making the
  // file longer.
  EXPECT_EQ(seek(handle, 1, 2), 7);
  EXPECT_EQ(write(handle, "WORLD"), 5);
  EXPECT_EQ(close(handle), 0);
  EXPECT_EQ(close(handle), failed(DosError::invalid_handle));
  EXPECT_EQ(host_file(drive_c() / "DATA.BIN"), "hello, WORLD");
}

TEST_F(DosFileTest, WriteOfNothingCutsTheFileAtThePointer) {
  make_file("CUT.TXT", "0123456789");
  int handle = open("CUT.TXT", 2);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(seek(handle, 0, 4), 4);
  EXPECT_EQ(write(handle, ""), 0);
  // Seeking 0 from the end returns the length, so 4 shows that the cut took effect before the
  // close.
  EXPECT_EQ(seek(handle, 2, 0), 4);
  close(handle);
  EXPECT_EQ(host_file(drive_c() / "CUT.TXT"), "0123");
}

TEST_F(DosFileTest, WritingPastTheEndFillsTheGap) {
  int handle = create("GAP");
  EXPECT_EQ(seek(handle, 0, 3), 3);
  EXPECT_EQ(write(handle, "x"), 1);
  close(handle);
  // The length 4 is passed because a plain literal would end at its first zero byte.
  EXPECT_EQ(host_file(drive_c() / "GAP"), std::string("\0\0\0x", 4));
}

TEST_F(DosFileTest, CreateEmptiesAnExistingFile) {
  make_file("LOG.TXT", "old text");
  int handle = create("log.txt");
  ASSERT_GE(handle, 5);
  close(handle);
  EXPECT_EQ(dos_file("LOG.TXT"), "");
}

TEST_F(DosFileTest, NamesAreFoundRegardlessOfCase) {
  put_host_file(drive_c() / "readme.txt", "lower");
  put_host_file(drive_c() / "Docs" / "Guide.Doc", "mixed");
  EXPECT_EQ(dos_file("README.TXT"), "lower");
  EXPECT_EQ(dos_file("ReadMe.Txt"), "lower");
  EXPECT_EQ(dos_file("C:\\DOCS\\GUIDE.DOC"), "mixed");
  EXPECT_EQ(dos_file("docs/guide.doc"), "mixed");
  // Creating over a name in another case reuses the host file.
  make_file("README.TXT", "new");
  EXPECT_EQ(host_names(drive_c()), (std::vector<std::string>{"Docs", "readme.txt"}));
  EXPECT_EQ(host_file(drive_c() / "readme.txt"), "new");
}

TEST_F(DosFileTest, NewFilesGetUpperCaseDosNames) {
  make_file("new.txt", "a");
  make_file("longfilename.text", "b");  // cut to 8.3 as DOS does
  EXPECT_EQ(host_names(drive_c()), (std::vector<std::string>{"LONGFILE.TEX", "NEW.TXT"}));
}

// Such names go by their aliases (LONG-F~1.TXT, FILE~1.TEX, CON~1.TXT),
// not by what DOS makes of the long name.
TEST_F(DosFileTest, HostNamesThatAreNot83AreNotFoundByTheirCutNames) {
  put_host_file(drive_c() / "long-file-name.txt", "x");
  put_host_file(drive_c() / "file.text", "x");
  // This name has an 8.3 shape, but CON is a device, so the file goes by an alias as well.
  put_host_file(drive_c() / "con.txt", "x");
  EXPECT_EQ(open("LONG-FIL.TXT", 0), failed(DosError::file_not_found));
  EXPECT_EQ(open("FILE.TEX", 0), failed(DosError::file_not_found));
  EXPECT_EQ(open("FILE.TEXT", 0), failed(DosError::file_not_found));
  EXPECT_EQ(dos_file("LONG-F~1.TXT"), "x");
  EXPECT_EQ(dos_file("FILE~1.TEX"), "x");
  EXPECT_EQ(dos_file("CON~1.TXT"), "x");
}

TEST_F(DosFileTest, OpenAndCreateFailures) {
  make_file("THERE.TXT", "x");
  fs::create_directory(drive_c() / "SUB");
  // A bad drive or directory gives path_not_found, a bad last name file_not_found. THERE.TXT\X is
  // a path error because a file stands where a directory is needed.
  struct Case {
    const char* what;
    int result;
  } cases[] = {
      {"MISSING.TXT", failed(DosError::file_not_found)},
      {"NODIR\\THERE.TXT", failed(DosError::path_not_found)},
      {"THERE.TXT\\X", failed(DosError::path_not_found)},
      {"Q:\\THERE.TXT", failed(DosError::path_not_found)},
      {"SUB", failed(DosError::access_denied)},
      {"BAD NAME", failed(DosError::file_not_found)},
      {"", failed(DosError::file_not_found)},
  };
  for (const Case& c : cases) EXPECT_EQ(open(c.what, 0), c.result) << c.what;
  EXPECT_EQ(open("THERE.TXT", 3), failed(DosError::invalid_access_code));
  EXPECT_EQ(create("NODIR\\NEW.TXT"), failed(DosError::path_not_found));
  EXPECT_EQ(create("SUB"), failed(DosError::access_denied));
  // For create an unusable name is a path error, unlike for open above, where BAD NAME gives
  // file_not_found.
  EXPECT_EQ(create("A*.TXT"), failed(DosError::path_not_found));
  EXPECT_EQ(create("VOLUME", 0x08), failed(DosError::access_denied));
  EXPECT_EQ(with_name(0x3C, 0, "", 0), failed(DosError::path_not_found));
  cpu::Regs r = regs(0x3D, 0);  // no name at all
  EXPECT_EQ(run(r), failed(DosError::path_not_found));
}

TEST_F(DosFileTest, AccessModesAreEnforced) {
  make_file("FILE.TXT", "content");
  int reader = open("FILE.TXT", 0);
  int writer = open("FILE.TXT", 1);
  ASSERT_GE(reader, 5);
  ASSERT_GE(writer, 5);
  EXPECT_NE(reader, writer);
  EXPECT_EQ(write(reader, "x"), failed(DosError::access_denied));
  EXPECT_EQ(read(writer, 1), "<error 5>");
  EXPECT_EQ(write(writer, "C"), 1);
  // Each handle has its own pointer, so the reader still starts at 0, yet it sees the byte the
  // writer changed.
  EXPECT_EQ(read(reader, 7), "Content");
}

TEST_F(DosFileTest, ReadOnlyFilesRefuseWritingAndDeleting) {
  int handle = create("LOCKED.TXT", 0x01);  // the creating handle may still write
  EXPECT_EQ(write(handle, "kept"), 4);
  close(handle);
  // 0x21 is read-only (0x01) plus archive (0x20); create was given only 0x01, so DOS added the
  // archive bit.
  EXPECT_EQ(attributes("LOCKED.TXT"), 0x21);
  EXPECT_EQ(open("LOCKED.TXT", 1), failed(DosError::access_denied));
  EXPECT_EQ(create("LOCKED.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(remove("LOCKED.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(set_attributes("LOCKED.TXT", 0x20), 0);
  EXPECT_EQ(attributes("LOCKED.TXT"), 0x20);
  EXPECT_EQ(remove("LOCKED.TXT"), 0);
}

TEST_F(DosFileTest, AttributesOfFilesAndDirectories) {
  make_file("PLAIN.TXT", "");
  fs::create_directory(drive_c() / "sub");
  EXPECT_EQ(attributes("PLAIN.TXT"), 0x20);
  EXPECT_EQ(attributes("SUB"), 0x10);
  EXPECT_EQ(attributes("SUB\\."), 0x10);
  EXPECT_EQ(attributes("NONE"), failed(DosError::file_not_found));
  EXPECT_EQ(set_attributes("SUB", 0x01), failed(DosError::access_denied));
  EXPECT_EQ(set_attributes("PLAIN.TXT", 0x10), failed(DosError::access_denied));
  EXPECT_EQ(with_name(0x43, 2, "PLAIN.TXT"), failed(DosError::invalid_function));
}

TEST_F(DosFileTest, HandlesRunOutAfterTheLastSlot) {
  make_file("MANY.TXT", "x");
  std::vector<int> handles;
  // Handles 5 to 19 make 15 files, which with the five devices fills a table of 20.
  for (int i = 0; i < 15; ++i) handles.push_back(open("MANY.TXT", 0));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(open("MANY.TXT", 0), failed(DosError::too_many_open_files));
  EXPECT_EQ(create("MORE.TXT"), failed(DosError::too_many_open_files));
  // A create that fails for want of a handle must not leave an empty file on the host.
  EXPECT_FALSE(fs::exists(drive_c() / "MORE.TXT"));
  close(handles[3]);
  EXPECT_EQ(open("MANY.TXT", 0), handles[3]);  // the lowest free handle
  dos_->reset();
  // Handles are still open at this point; reset frees them, so numbering starts at 5 again.
  EXPECT_EQ(open("MANY.TXT", 0), 5);
}

TEST_F(DosFileTest, StandardDevicesAndDeviceNames) {
  std::string console;
  // The callback holds console by reference, so nothing may write to the console once this body
  // has ended.
  dos_->set_console_output([&](std::string_view text) { console += text; });
  EXPECT_EQ(write(1, "out "), 4);
  EXPECT_EQ(write(2, "err "), 4);
  EXPECT_EQ(write(4, "printer"), 7);
  EXPECT_EQ(read(0, 10), "");
  int con = open("CON", 1);
  // A device name counts whatever the directory and extension, so this opens NUL and makes no host
  // file, as the is_empty check confirms.
  int nul = create("C:\\NUL.TXT");
  ASSERT_GE(con, 5);
  ASSERT_GE(nul, 5);
  EXPECT_EQ(write(con, "con"), 3);
  EXPECT_EQ(write(nul, "gone"), 4);
  EXPECT_EQ(console, "out err con");
  EXPECT_TRUE(fs::is_empty(drive_c()));
  EXPECT_EQ(close(1), 0);  // the standard devices stay
  EXPECT_EQ(write(1, "!"), 1);
  EXPECT_EQ(write(20, "x"), failed(DosError::invalid_handle));
  // con and nul took 5 and 6, so 7 is within the table but unused, while 20 is past its end. Both
  // give invalid_handle, which is error 6.
  EXPECT_EQ(read(7, 1), "<error 6>");
}

TEST_F(DosFileTest, FileDateAndTimeRoundTripThroughTheHost) {
  int handle = create("STAMP.TXT");
  // The year since 1980 starts at bit 9, the month at bit 5, and the day lies below: 2560 + 192 +
  // 15 = 2767. The time stores seconds in steps of two, so 10 means 20 and an odd second could not
  // round-trip.
  uint16_t date = (5 << 9) | (6 << 5) | 15;     // 1985-06-15
  uint16_t time = (13 << 11) | (45 << 5) | 10;  // 13:45:20
  cpu::Regs set = regs(0x57, 1);
  set.bx = uint16_t(handle);
  set.cx = time;
  set.dx = date;
  EXPECT_EQ(status(set), 0);
  close(handle);

  // tm counts years from 1900 and months from 0, so 85 and 5 mean June 1985. The -1 lets mktime
  // work out summer time, as the stamp is local time.
  std::tm local{};
  local.tm_year = 85, local.tm_mon = 5, local.tm_mday = 15, local.tm_hour = 13;
  local.tm_min = 45, local.tm_sec = 20, local.tm_isdst = -1;
  struct stat info {};
  ASSERT_EQ(::stat((drive_c() / "STAMP.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, std::mktime(&local));

  handle = open("STAMP.TXT", 0);
  cpu::Regs get = regs(0x57, 0);
  get.bx = uint16_t(handle);
  EXPECT_EQ(status(get), 0);
  EXPECT_EQ(get.cx, time);
  EXPECT_EQ(get.dx, date);
  get = regs(0x57, 2);
  get.bx = uint16_t(handle);
  EXPECT_EQ(run(get), failed(DosError::invalid_function));
  get = regs(0x57, 0);
  // Handle 1 is open but is a device without a file date, so it is refused like an unknown handle.
  get.bx = 1;
  EXPECT_EQ(run(get), failed(DosError::invalid_handle));
}

}  // namespace
}  // namespace platform::dos_test
