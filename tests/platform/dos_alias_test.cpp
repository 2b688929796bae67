// Host files whose names are not 8.3 go by short aliases: what each alias
// is, that searches show them, that every call on a name takes them, and
// that they stay the same for a run and from run to run.
#include <array>

#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

using Names = std::vector<std::string>;

class DosAliasTest : public DosFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"longfilename.txt", "longfile2.txt", "LONGFI~1.TXT", "My File.txt",
                             "con.txt", "twin.txt", "TWIN.TXT", "My Documents/inner file.txt",
                             ".hidden", "plain.c"}) {
      put_host_file(drive_c() / name, name);
    }
  }

  // Every name a search finds, in order.
  Names listing(const std::string& pattern, uint16_t attributes = 0x10) {
    std::array<uint8_t, 43> dta{};
    cpu::Regs set = regs(0x1A);
    set.ds_dx = dta.data();
    run(set);
    Names names;
    for (int result = find_first(pattern, attributes); result == 0; result = find_next()) {
      names.push_back(reinterpret_cast<char*>(&dta[30]));
    }
    return names;
  }
};

// The host names in byte order: "LONGFI~1.TXT", "My Documents",
// "My File.txt", "TWIN.TXT", "con.txt", "longfile2.txt",
// "longfilename.txt", "plain.c", "twin.txt". The 8.3 ones keep their
// names; the others get the smallest free number of their stem in turn.
const Names kRootListing = {"CON~1.TXT",    "LONGFI~1.TXT", "LONGFI~2.TXT",
                            "LONGFI~3.TXT", "MYDOCU~1",     "MYFILE~1.TXT",
                            "PLAIN.C",      "TWIN.TXT",     "TWIN~1.TXT"};

TEST_F(DosAliasTest, SearchesShowEveryHostFileByItsDosName) {
  EXPECT_EQ(listing("*.*"), kRootListing);
  EXPECT_EQ(listing("LONG*.*"), (Names{"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT"}));
  EXPECT_EQ(listing("*", 0x10), (Names{"MYDOCU~1"}));
  EXPECT_EQ(listing("mydocu~1\\*.*", 0), (Names{"INNERF~1.TXT"}));
  EXPECT_EQ(listing(".HIDDEN", 0x16), Names{});  // dot files stay hidden, as on the host
}

TEST_F(DosAliasTest, EveryNameCallTakesTheAlias) {
  // A real 8.3 name is never displaced by an alias.
  EXPECT_EQ(dos_file("LONGFI~1.TXT"), "LONGFI~1.TXT");
  EXPECT_EQ(dos_file("longfi~2.txt"), "longfile2.txt");
  EXPECT_EQ(dos_file("LONGFI~3.TXT"), "longfilename.txt");
  EXPECT_EQ(dos_file("CON~1.TXT"), "con.txt");
  EXPECT_EQ(dos_file("TWIN.TXT"), "TWIN.TXT");
  EXPECT_EQ(dos_file("TWIN~1.TXT"), "twin.txt");
  EXPECT_EQ(dos_file("C:\\MYDOCU~1\\INNERF~1.TXT"), "My Documents/inner file.txt");
  EXPECT_EQ(dos_file("MYDOCU~1/../MYFILE~1.TXT"), "My File.txt");
  // The long name itself is cut to 8.3 as DOS cuts every name: not found.
  EXPECT_EQ(open("longfilename.txt", 0), failed(DosError::file_not_found));
  EXPECT_EQ(attributes("MYFILE~1.TXT"), 0x20);
  EXPECT_EQ(attributes("MYDOCU~1"), 0x10);

  // Deleting and renaming act on the host file behind the alias.
  EXPECT_EQ(remove("MYFILE~1.TXT"), 0);
  EXPECT_FALSE(fs::exists(drive_c() / "My File.txt"));
  EXPECT_EQ(rename("LONGFI~3.TXT", "SHORT.TXT"), 0);
  EXPECT_FALSE(fs::exists(drive_c() / "longfilename.txt"));
  EXPECT_EQ(host_file(drive_c() / "SHORT.TXT"), "longfilename.txt");
  EXPECT_EQ(rename("MYDOCU~1", "DOCS"), 0);
  EXPECT_EQ(host_file(drive_c() / "DOCS" / "inner file.txt"), "My Documents/inner file.txt");
  // An alias in use is taken like any name.
  EXPECT_EQ(rename("PLAIN.C", "CON~1.TXT"), failed(DosError::access_denied));
  // Creating with an alias writes the file behind it; new files get their
  // own 8.3 names.
  make_file("CON~1.TXT", "rewritten");
  EXPECT_EQ(host_file(drive_c() / "con.txt"), "rewritten");
  make_file("NEW.TXT", "new");
  EXPECT_EQ(host_names(drive_c()),
            (Names{".hidden", "DOCS", "LONGFI~1.TXT", "NEW.TXT", "SHORT.TXT", "TWIN.TXT",
                   "con.txt", "longfile2.txt", "plain.c", "twin.txt"}));
}

TEST_F(DosAliasTest, AliasesAreTheSameEveryRunAndStayForTheRun) {
  EXPECT_EQ(listing("*.*"), kRootListing);
  boot({DriveMapping{'C', drive_c().string(), 0}}, 'C');  // a second run, same contents
  EXPECT_EQ(listing("*.*"), kRootListing);
  EXPECT_EQ(dos_file("LONGFI~3.TXT"), "longfilename.txt");

  // Within the run: a file that goes does not pass its alias on, and one
  // that comes gets a number of its own.
  fs::remove(drive_c() / "longfile2.txt");
  put_host_file(drive_c() / "longfile0.txt", "longfile0.txt");
  EXPECT_EQ(listing("LONG*.*"), (Names{"LONGFI~1.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT"}));
  EXPECT_EQ(dos_file("LONGFI~3.TXT"), "longfilename.txt");
  EXPECT_EQ(dos_file("LONGFI~4.TXT"), "longfile0.txt");
  EXPECT_EQ(open("LONGFI~2.TXT", 0), failed(DosError::file_not_found));
  // A host file that comes back gets its alias back.
  put_host_file(drive_c() / "longfile2.txt", "longfile2.txt");
  EXPECT_EQ(dos_file("LONGFI~2.TXT"), "longfile2.txt");
  // A host file of an alias's own 8.3 name takes the name; the aliased file
  // moves to the next free number.
  put_host_file(drive_c() / "LONGFI~3.TXT", "real");
  EXPECT_EQ(dos_file("LONGFI~3.TXT"), "real");
  EXPECT_EQ(dos_file("LONGFI~5.TXT"), "longfilename.txt");

  // A new run over the new contents names them afresh in byte order.
  boot({DriveMapping{'C', drive_c().string(), 0}}, 'C');
  EXPECT_EQ(listing("LONG*.*"), (Names{"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT",
                                       "LONGFI~4.TXT", "LONGFI~5.TXT"}));
  EXPECT_EQ(dos_file("LONGFI~2.TXT"), "longfile0.txt");
  EXPECT_EQ(dos_file("LONGFI~4.TXT"), "longfile2.txt");
  EXPECT_EQ(dos_file("LONGFI~5.TXT"), "longfilename.txt");
}

TEST_F(DosAliasTest, ManyNamesOfOneStemCountOnPastNine) {
  for (int i = 0; i < 12; ++i) put_host_file(drive_c() / ("report-" + std::to_string(100 + i) + ".txt"), "r");
  Names found = listing("REPORT*.*");
  Names expected = {"REPORT~1.TXT", "REPORT~2.TXT", "REPORT~3.TXT", "REPORT~4.TXT",
                    "REPORT~5.TXT", "REPORT~6.TXT", "REPORT~7.TXT", "REPORT~8.TXT",
                    "REPORT~9.TXT"};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(listing("REPOR~1?.TXT"), (Names{"REPOR~10.TXT", "REPOR~11.TXT", "REPOR~12.TXT"}));
}

}  // namespace
}  // namespace platform::dos_test
