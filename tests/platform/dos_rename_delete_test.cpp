/*
 * Checks rename, delete and drive selection by issuing DOS calls and then looking at the result
 * from both sides, through DOS and in the host directories. The setup boots a second time with two
 * drives, so that renaming across drives and switching the default can be tried. The expected
 * failures are DOS error codes negated by failed(), matching what the fixture's calls return.
 */
#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

class DosRenameDeleteTest : public DosFixture {
 protected:
  // The boot replaces the one-drive DOS from the fixture's constructor, so it has to precede
  // anything that should see drive A. C stays current, which is where the names without a letter
  // go.
  void SetUp() override {
    fs::create_directory(top_ / "a");
    boot({DriveMapping{'C', drive_c().string(), 0}, DriveMapping{'A', (top_ / "a").string(), 0}},
         'C');
    make_file("OLD.TXT", "old");
    make_file("OTHER.TXT", "other");
    fs::create_directory(drive_c() / "SUB");
  }
};

// The steps build on each other: the content "old" is followed through three renames, the last of
// them of the directory that holds it.
TEST_F(DosRenameDeleteTest, RenameMovesWithinTheDrive) {
  EXPECT_EQ(rename("old.txt", "new.txt"), 0);
  EXPECT_EQ(dos_file("NEW.TXT"), "old");
  EXPECT_EQ(rename("C:\\NEW.TXT", "SUB\\MOVED.TXT"), 0);
  EXPECT_EQ(host_file(drive_c() / "SUB" / "MOVED.TXT"), "old");
  EXPECT_EQ(rename("SUB", "FOLDER"), 0);  // a directory where it is
  EXPECT_EQ(dos_file("FOLDER\\MOVED.TXT"), "old");
  EXPECT_EQ(host_names(drive_c()), (std::vector<std::string>{"FOLDER", "OTHER.TXT"}));
}

// The cases share one tree, so each must leave it as it was; the two reads at the end confirm
// that. A wildcard gives file_not_found in the old name but path_not_found in the new one.
// Renaming a file to itself in another case counts as an existing target.
TEST_F(DosRenameDeleteTest, RenameFailures) {
  struct Case {
    const char* from;
    const char* to;
    int result;
  } cases[] = {
      {"OLD.TXT", "OTHER.TXT", failed(DosError::access_denied)},
      {"OLD.TXT", "old.txt", failed(DosError::access_denied)},
      {"MISSING.TXT", "NEW.TXT", failed(DosError::file_not_found)},
      {"NODIR\\OLD.TXT", "NEW.TXT", failed(DosError::path_not_found)},
      {"OLD.TXT", "NODIR\\NEW.TXT", failed(DosError::path_not_found)},
      {"OLD.TXT", "A:NEW.TXT", failed(DosError::not_same_device)},
      {"OLD.TXT", "BAD*.TXT", failed(DosError::path_not_found)},
      {"*.TXT", "NEW.TXT", failed(DosError::file_not_found)},
      {"SUB", "SUB\\INNER", failed(DosError::access_denied)},
      {"OLD.TXT", "NUL", failed(DosError::path_not_found)},
  };
  for (const Case& c : cases) EXPECT_EQ(rename(c.from, c.to), c.result) << c.from << " -> " << c.to;
  EXPECT_EQ(dos_file("OLD.TXT"), "old");
  EXPECT_EQ(dos_file("OTHER.TXT"), "other");
}

// A directory and a wildcard are both reported as file_not_found, as if nothing matched, while a
// missing directory on the way gives path_not_found.
TEST_F(DosRenameDeleteTest, DeleteRemovesFilesOnly) {
  EXPECT_EQ(remove("old.TXT"), 0);
  EXPECT_EQ(remove("OLD.TXT"), failed(DosError::file_not_found));
  EXPECT_EQ(remove("SUB"), failed(DosError::file_not_found));
  EXPECT_EQ(remove("*.TXT"), failed(DosError::file_not_found));
  EXPECT_EQ(remove("NODIR\\OTHER.TXT"), failed(DosError::path_not_found));
  EXPECT_EQ(host_names(drive_c()), (std::vector<std::string>{"OTHER.TXT", "SUB"}));
}

// A POSIX host lets a file be unlinked when its directory is writable, whatever the file's own
// mode, so the refusal has to come from the DOS side.
TEST_F(DosRenameDeleteTest, ReadOnlyHostFileIsNotDeleted) {
  const fs::path file = drive_c() / "OLD.TXT";
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(remove("OLD.TXT"), failed(DosError::access_denied));
  EXPECT_EQ(host_file(file), "old");
  EXPECT_EQ(rename("OLD.TXT", "SUB\\KEPT.TXT"), 0) << "renaming needs no write permission";
  // Giving back one write bit is enough for the delete to succeed, which ties the earlier refusal
  // to the permissions.
  fs::permissions(drive_c() / "SUB" / "KEPT.TXT", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(remove("SUB\\KEPT.TXT"), 0);
}

TEST_F(DosRenameDeleteTest, DrivesAreSelectedByLetterOrDefault) {
  make_file("A:FILE.TXT", "on a");
  EXPECT_EQ(host_file(top_ / "a" / "FILE.TXT"), "on a");
  cpu::Regs r = regs(0x0E);
  r.set_dl(0);  // A
  run(r);
  // 0Eh reports a number of drives in AL; it is at least 5 even though only two are mapped here.
  EXPECT_GE(r.al(), 5);
  r = regs(0x19);
  run(r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(dos_file("FILE.TXT"), "on a");
  r = regs(0x0E);
  r.set_dl(7);  // H is not there: A stays
  run(r);
  r = regs(0x19);
  run(r);
  EXPECT_EQ(r.al(), 0);
  // Reset returns to the drive passed to boot, not to the one selected last; drives count from 0
  // for A, so C is 2.
  dos_->reset();
  r = regs(0x19);
  run(r);
  EXPECT_EQ(r.al(), 2);  // back to C
}

}  // namespace
}  // namespace platform::dos_test
