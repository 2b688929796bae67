// No DOS path leaves its drive: not by "..", not through symlinks, not by
// naming a host path.
#include <sys/stat.h>

#include <array>

#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

// The base constructor has already made c and outside and booted C: over c. SetUp then puts files
// beside the drive and links on it that lead out, with known text that expect_outside_untouched
// can compare.
class DosConfinementTest : public DosFixture {
 protected:
  void SetUp() override {
    put_host_file(top_ / "outside" / "secret.txt", "secret");
    put_host_file(top_ / "passwd", "root");
    fs::create_directory(drive_c() / "SUB");
    fs::create_directory_symlink("/tmp", drive_c() / "TMP");
    fs::create_directory_symlink(top_ / "outside", drive_c() / "OUT");
    fs::create_symlink(top_ / "outside" / "secret.txt", drive_c() / "SECRET.TXT");
    // The target does not exist, so this link tests creation: following it would make a new host
    // file called nowhere.
    fs::create_symlink(drive_c() / "nowhere", drive_c() / "DANGLE.TXT");
  }

  // The outside world is as SetUp left it.
  void expect_outside_untouched() {
    // host_names sorts, so the lists are alphabetical and a stray entry fails as surely as a
    // missing one. Contents are compared too, since an overwrite keeps the names.
    EXPECT_EQ(host_names(top_), (std::vector<std::string>{"c", "outside", "passwd"}));
    EXPECT_EQ(host_names(top_ / "outside"), (std::vector<std::string>{"secret.txt"}));
    EXPECT_EQ(host_file(top_ / "outside" / "secret.txt"), "secret");
    EXPECT_EQ(host_file(top_ / "passwd"), "root");
  }
};

TEST_F(DosConfinementTest, HostilePathsReachNothingOutside) {
  std::string outside = (top_ / "outside" / "secret.txt").string();
  std::string outside_dir = (top_ / "outside").string();
  // Some paths climb above the root, some run through the links from SetUp, and some are host
  // paths, whose slashes DOS also takes as separators. ..\PASSWD means PASSWD in the root, which
  // does not exist in this test.
  const std::string hostile[] = {
      "..\\PASSWD",          "..\\..\\etc\\passwd",
      "C:\\..\\PASSWD",      "..\\OUTSIDE\\SECRET.TXT",
      "SUB\\..\\..\\PASSWD", "SECRET.TXT",
      "OUT\\SECRET.TXT",     "TMP\\" + fs::path(top_).filename().string().substr(0, 8),
      "DANGLE.TXT",          outside,
      "/etc/passwd",         outside_dir + "/secret.txt",
  };
  for (const std::string& path : hostile) {
    EXPECT_LT(open(path, 0), 0) << path;
    EXPECT_LT(attributes(path), 0) << path;
    EXPECT_LT(remove(path), 0) << path;
    EXPECT_LT(rename(path, "TAKEN.TXT"), 0) << path;
    EXPECT_LT(find_first(path, 0x10), 0) << path;
  }
  expect_outside_untouched();
}

TEST_F(DosConfinementTest, CreatingWithHostilePathsStaysInside) {
  const std::string hostile[] = {
      "..\\PASSWD", "C:\\..\\X",    "..\\..\\etc\\passwd",
      "SECRET.TXT", "OUT\\NEW.TXT", "TMP\\NEW.TXT",
      "DANGLE.TXT", "/etc/passwd",  (top_ / "outside" / "secret.txt").string(),
  };
  for (const std::string& path : hostile) {
    int handle = create(path);
    // A hostile path may still create a file if it lands on the drive, as ..\PASSWD does at
    // C:\PASSWD, so a valid handle is no failure in itself.
    if (handle >= 0) {
      EXPECT_EQ(write(handle, "mine"), 4) << path;
      close(handle);
    }
  }
  expect_outside_untouched();
  // ".." at the root stays at the root.
  EXPECT_EQ(host_file(drive_c() / "PASSWD"), "mine");
  EXPECT_EQ(host_file(drive_c() / "X"), "mine");
  EXPECT_FALSE(fs::exists(drive_c() / "etc"));
  // A link as the last name counts as taken, so creating over it is denied. A link out used as a
  // directory counts as missing, hence path_not_found for OUT.
  EXPECT_EQ(create("SECRET.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(create("DANGLE.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(create("OUT\\NEW.TXT"), failed(DosError::path_not_found));
}

TEST_F(DosConfinementTest, RenamingCannotOverwriteOrLeave) {
  make_file("MINE.TXT", "mine");
  EXPECT_EQ(rename("MINE.TXT", "SECRET.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(rename("MINE.TXT", "OUT\\MINE.TXT"), failed(DosError::path_not_found));
  EXPECT_EQ(rename("MINE.TXT", "..\\MINE.TXT"), failed(DosError::access_denied));  // that is itself
  // Both ".." stop at the root, so the target is C:\MOVED.TXT, a free name, and the rename
  // succeeds.
  EXPECT_EQ(rename("MINE.TXT", "..\\..\\MOVED.TXT"), 0);
  EXPECT_EQ(host_file(drive_c() / "MOVED.TXT"), "mine");
  expect_outside_untouched();
}

TEST_F(DosConfinementTest, LinksOutsideAreInvisibleAndLinksInsideWork) {
  put_host_file(drive_c() / "SUB" / "REAL.TXT", "real");
  fs::create_symlink(drive_c() / "SUB" / "REAL.TXT", drive_c() / "ALIAS.TXT");
  fs::create_directory_symlink(drive_c() / "SUB", drive_c() / "LINKDIR");
  EXPECT_EQ(dos_file("ALIAS.TXT"), "real");
  EXPECT_EQ(dos_file("LINKDIR\\REAL.TXT"), "real");
  EXPECT_EQ(dos_file("LINKDIR\\..\\ALIAS.TXT"), "real");  // ".." goes back the way it came

  // Function 0x1A makes this buffer the DTA, where searches put their results; the name starts at
  // byte 30 and ends with a zero. The buffer must live as long as the search.
  std::array<uint8_t, 43> dta{};
  cpu::Regs set = regs(0x1A);
  set.ds_dx = dta.data();
  run(set);
  std::vector<std::string> names;
  for (int result = find_first("*.*", 0x10); result == 0;) {
    names.push_back(reinterpret_cast<char*>(&dta[30]));
    result = find_next();
  }
  // The names are not sorted here, so the search must deliver them in this order. The four links
  // from SetUp are absent because their targets are outside or missing.
  EXPECT_EQ(names, (std::vector<std::string>{"ALIAS.TXT", "LINKDIR", "SUB"}));
  // Deleting a link removes the link, not what it leads to.
  EXPECT_EQ(remove("ALIAS.TXT"), 0);
  EXPECT_EQ(host_file(drive_c() / "SUB" / "REAL.TXT"), "real");
}

// Long host names go by aliases, and an alias leads only to its own host
// entry: links with long names that lead out stay invisible, and a host
// name made of separators and dots is just a name inside the drive.
TEST_F(DosConfinementTest, AliasesLeadNowhereOutside) {
  fs::create_symlink(top_ / "outside" / "secret.txt", drive_c() / "my secret link.txt");
  fs::create_directory_symlink(top_ / "outside", drive_c() / "outside dir link");
  // On a POSIX host a backslash is an ordinary character, so this is one file directly in c. Its
  // alias loses separators and inner dots: A comes from before the last dot, PAS from passwd after
  // it.
  put_host_file(drive_c() / "a\\..\\..\\passwd", "inside");
  put_host_file(drive_c() / "SUB" / "..\\..\\passwd.txt", "dotted");

  std::array<uint8_t, 43> dta{};
  cpu::Regs set = regs(0x1A);
  set.ds_dx = dta.data();
  run(set);
  std::vector<std::string> names;
  for (int result = find_first("*.*", 0x10); result == 0; result = find_next()) {
    names.push_back(reinterpret_cast<char*>(&dta[30]));
  }
  // The links took MYSECR~1.TXT and OUTSID~1 but show under no name.
  EXPECT_EQ(names, (std::vector<std::string>{"A~1.PAS", "SUB"}));
  for (const std::string path : {"MYSECR~1.TXT", "OUTSID~1\\SECRET.TXT", "SUB\\..\\MYSECR~1.TXT"}) {
    EXPECT_LT(open(path, 0), 0) << path;
    EXPECT_LT(remove(path), 0) << path;
    EXPECT_LT(rename(path, "TAKEN.TXT"), 0) << path;
    EXPECT_LT(find_first(path, 0x10), 0) << path;
  }
  EXPECT_EQ(dos_file("A~1.PAS"), "inside");
  EXPECT_LT(find_first("SUB\\*.*", 0), 0) << "a name that starts with a dot is hidden";
  EXPECT_EQ(rename("A~1.PAS", "MOVED.TXT"), 0);
  EXPECT_EQ(host_file(drive_c() / "MOVED.TXT"), "inside");
  EXPECT_EQ(remove("MOVED.TXT"), 0);
  expect_outside_untouched();
}

TEST_F(DosConfinementTest, FifosAreInvisible) {
  // A plain open of a FIFO for reading blocks until a writer comes, so following it could hang the
  // program. The name still counts as taken, which is why create is denied.
  ASSERT_EQ(::mkfifo((drive_c() / "PIPE").c_str(), 0600), 0);
  EXPECT_EQ(open("PIPE", 0), failed(DosError::file_not_found));
  EXPECT_EQ(create("PIPE"), failed(DosError::access_denied));
}

}  // namespace
}  // namespace platform::dos_test
