// Find first and find next: patterns, attributes, the DTA's layout, and
// searches that interleave.
#include <array>

#include "dos_fixture.h"
#include "platform/dos/dos_clock.h"

namespace platform::dos_test {
namespace {

using Dta = std::array<uint8_t, 43>;

class DosSearchTest : public DosFixture {
 protected:
  void SetUp() override {
    // The mix is deliberate: both letter cases, two names that do not fit 8.3, and files one and
    // two directories down. The five bytes of content are the size that the DTA test expects.
    for (const char* name : {"alpha.c", "ALPHA.H", "beta.c", "Gamma.Cpp", "README", "notes.txt",
                             "sub/inner.c", "sub/deep/x.c", "this-is-long.c", "two.dots.c"}) {
      put_host_file(drive_c() / name, "12345");
    }
    // A directory whose name matches *.C, so that a search shows whether directories were asked
    // for: attributes 16h report CDIR.C, attributes 00h do not.
    fs::create_directory(drive_c() / "cdir.c");
    set_dta(dta_);
  }

  // DOS keeps the address, not a copy, and later finds write there, so the array must outlive its
  // use. A failed assertion here leaves only this helper, not the test that called it.
  void set_dta(Dta& dta) {
    cpu::Regs r = regs(0x1A);
    r.ds_dx = dta.data();
    ASSERT_EQ(status(r), 0);
  }

  // The name starts at offset 30 and ends at a zero byte. The 13 bytes left in the DTA are just
  // enough for 8 + 1 + 3 characters and that zero.
  static std::string found_name(const Dta& dta) {
    return std::string(reinterpret_cast<const char*>(dta.data() + 30));
  }

  // Every name a search reports, in order, or the error of find first.
  std::vector<std::string> search(const std::string& pattern, uint16_t attributes) {
    std::vector<std::string> names;
    int result = find_first(pattern, attributes);
    // An error becomes a one-entry list, so a table row can expect it like any other result: -18
    // gives "<error 18>".
    if (result < 0) return {"<error " + std::to_string(-result) + ">"};
    // The limit turns a search that never ends into a failure: after 100 names the result is still
    // 0, and the check below reports it. Names are read from dta_, which must be the current DTA.
    for (int turn = 0; result >= 0 && turn < 100; ++turn) {
      names.push_back(found_name(dta_));
      result = find_next();
    }
    EXPECT_EQ(result, failed(DosError::no_more_files));
    return names;
  }

  Dta dta_{};
};

using Names = std::vector<std::string>;

// Bit 10h adds directories to the ordinary files. The read-only and archive bits in 21h filter
// nothing out, and a pattern without a dot matches only names without an extension.
TEST_F(DosSearchTest, PatternsAndAttributesChooseTheEntries) {
  struct Case {
    const char* pattern;
    uint16_t attributes;
    Names names;
  } cases[] = {
      // The host names that are not 8.3 show by their aliases.
      {"*.*",
       0x00,
       {"ALPHA.C", "ALPHA.H", "BETA.C", "GAMMA.CPP", "NOTES.TXT", "README", "THIS-I~1.C",
        "TWODOT~1.C"}},
      {"*.*",
       0x10,
       {"ALPHA.C", "ALPHA.H", "BETA.C", "CDIR.C", "GAMMA.CPP", "NOTES.TXT", "README", "SUB",
        "THIS-I~1.C", "TWODOT~1.C"}},
      {"*.C", 0x00, {"ALPHA.C", "BETA.C", "THIS-I~1.C", "TWODOT~1.C"}},
      {"*.C", 0x16, {"ALPHA.C", "BETA.C", "CDIR.C", "THIS-I~1.C", "TWODOT~1.C"}},
      {"*.C?", 0x00, {"ALPHA.C", "BETA.C", "THIS-I~1.C", "TWODOT~1.C"}},  // not GAMMA.CPP
      {"T*.C", 0x00, {"THIS-I~1.C", "TWODOT~1.C"}},
      {"this-i~1.c", 0x00, {"THIS-I~1.C"}},
      {"?????.*",
       0x00,
       {"ALPHA.C", "ALPHA.H", "BETA.C", "GAMMA.CPP", "NOTES.TXT"}},  // up to five letters
      {"*", 0x10, {"README", "SUB"}},
      {"alpha.*", 0x21, {"ALPHA.C", "ALPHA.H"}},
      {"SUB", 0x10, {"SUB"}},
      {"SUB", 0x00, {"<error 18>"}},
      {"*.*", 0x08, {"<error 18>"}},  // no volume label
      {"NOPE.*", 0x00, {"<error 18>"}},
      {"SUB\\*.*", 0x00, {"INNER.C"}},
      {"sub/*.*", 0x10, {".", "..", "DEEP", "INNER.C"}},
      {"C:\\SUB\\DEEP\\*.C", 0x10, {"X.C"}},
      {"SUB\\..\\BETA.C", 0x00, {"BETA.C"}},
      {"NODIR\\*.*", 0x00, {"<error 3>"}},
      {"Q:*.*", 0x00, {"<error 3>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.pattern, c.attributes), c.names) << c.pattern;
}

TEST_F(DosSearchTest, TheDtaDescribesTheMatch) {
  // Without write permission the file shows as read-only, bit 01h, which together with archive,
  // 20h, makes the 21h checked below. Find first still reports it for attributes 0.
  fs::permissions(drive_c() / "README", fs::perms::owner_write, fs::perm_options::remove);
  std::tm local{};
  // Years count from 1900 and months from 0, so this is 4 March 1986, 17:30 local time.
  local.tm_year = 86, local.tm_mon = 2, local.tm_mday = 4, local.tm_hour = 17, local.tm_min = 30;
  local.tm_isdst = -1;
  std::time_t moment = std::mktime(&local);
  fs::last_write_time(drive_c() / "README", fs::file_time_type::clock::from_sys(
                                                std::chrono::system_clock::from_time_t(moment)));
  ASSERT_EQ(find_first("README", 0), 0);
  EXPECT_EQ(dta_[21], 0x21);  // archive, read-only
  uint16_t time = uint16_t(dta_[22] | dta_[23] << 8);
  uint16_t date = uint16_t(dta_[24] | dta_[25] << 8);
  EXPECT_EQ(time, (17 << 11) | (30 << 5));
  // The year counts from 1980 and the month from 1: 6 * 512 + 3 * 32 + 4 = 3172.
  EXPECT_EQ(date, (6 << 9) | (3 << 5) | 4);
  EXPECT_EQ(dta_[26] | dta_[27] << 8 | dta_[28] << 16 | dta_[29] << 24, 5);
  // Both strings carry an explicit length, so the zeros after the name are compared too.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&dta_[30]), 13),
            std::string("README\0\0\0\0\0\0\0", 13));

  ASSERT_EQ(find_first("SUB", 0x10), 0);
  EXPECT_EQ(dta_[21], 0x10);
  EXPECT_EQ(dta_[26] | dta_[27] | dta_[28] | dta_[29], 0);
}

TEST_F(DosSearchTest, TwoSearchesInterleaveInTheirOwnDtas) {
  Dta other{};
  ASSERT_EQ(find_first("*.C", 0), 0);
  set_dta(other);
  ASSERT_EQ(find_first("SUB\\*.*", 0x10), 0);
  Names first = {found_name(dta_)}, second = {found_name(other)};
  // Each search has four matches, one from find first and three from these turns. The DTA must be
  // switched before each find next, because it alone says which search goes on.
  for (int turn = 0; turn < 3; ++turn) {
    set_dta(dta_);
    if (find_next() == 0) first.push_back(found_name(dta_));
    set_dta(other);
    if (find_next() == 0) second.push_back(found_name(other));
  }
  EXPECT_EQ(first, (Names{"ALPHA.C", "BETA.C", "THIS-I~1.C", "TWODOT~1.C"}));
  EXPECT_EQ(second, (Names{".", "..", "DEEP", "INNER.C"}));
}

TEST_F(DosSearchTest, DeletingWhatWasFoundDoesNotDisturbTheSearch) {
  Names deleted;
  int result = find_first("*.*", 0);
  while (result == 0) {
    std::string name = found_name(dta_);
    EXPECT_EQ(remove(name), 0) << name;
    deleted.push_back(name);
    // BETA.C would come next, but the search must pass over it to GAMMA.CPP.
    if (name == "ALPHA.H") fs::remove(drive_c() / "beta.c");  // gone before its turn
    result = find_next();
  }
  EXPECT_EQ(deleted, (Names{"ALPHA.C", "ALPHA.H", "GAMMA.CPP", "NOTES.TXT", "README",
                             "THIS-I~1.C", "TWODOT~1.C"}));
  // Only directories are left in the root, and attributes 0 do not report them.
  EXPECT_EQ(search("*.*", 0), (Names{"<error 18>"}));
}

TEST_F(DosSearchTest, FindNextWithoutASearchFindsNothing) {
  Dta fresh{};
  set_dta(fresh);
  EXPECT_EQ(find_next(), failed(DosError::no_more_files));
  dos_->reset();  // also forgets the searches
  set_dta(dta_);
  ASSERT_EQ(find_first("*.*", 0), 0);
  dos_->reset();
  // The buffer still holds the bytes of the match found before the reset, but they must not be
  // enough to resume the search.
  set_dta(dta_);
  EXPECT_EQ(find_next(), failed(DosError::no_more_files));
}

// Where the host tells case apart, these are two files with one DOS name. The search must list
// that name once, and opening it must reach the same file whichever case is asked for.
TEST_F(DosSearchTest, CaseTwinsShowOnce) {
  put_host_file(drive_c() / "twin.txt", "lower");
  put_host_file(drive_c() / "TWIN.TXT", "upper!");
  EXPECT_EQ(search("TWIN.*", 0), (Names{"TWIN.TXT"}));
  EXPECT_EQ(dos_file("twin.txt"), "upper!");  // the same one every time
}

}  // namespace
}  // namespace platform::dos_test
