// Random interrupt 21h calls with hostile names: nothing crashes and
// nothing outside the drive changes.
#include <random>

#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

// Gives the random calls something to hit on both sides: a seed file on the drive, and a file
// beyond it whose content must survive.
class DosRobustnessTest : public DosFixture {
 protected:
  // The link makes a way out of the drive that needs no "..": C:\OUT\secret.txt would reach the
  // outer file if links were followed.
  void SetUp() override {
    put_host_file(top_ / "outside" / "secret.txt", "secret");
    fs::create_directory_symlink(top_ / "outside", drive_c() / "OUT");
    make_file("SEED.TXT", "seed");
  }

  // A path of random parts: drives, "..", names inside and outside, wildcards
  // and characters DOS refuses.
  std::string random_name(std::mt19937& random) {
    // "OUT" is the link from SetUp. The empty part yields doubled or trailing separators, and
    // "secret.txt" fits 8.3, so its form alone does not get it refused.
    static const char* const kParts[] = {
        "..", ".",  "OUT", "A", "SEED.TXT", "*.*", "secret.txt", "outside", "LONGNAMEHERE.TEXT",
        "?",  "\t", ":",   ""};
    // Q: is not mapped, and the last two starts are absolute without naming a drive.
    static const char* const kStarts[] = {"", "C:", "C:\\", "Q:", "\\", "/"};
    std::string name = kStarts[random() % std::size(kStarts)];
    int parts = std::uniform_int_distribution<int>(1, 5)(random);
    for (int i = 0; i < parts; ++i) {
      if (i > 0) name += random() % 2 ? '\\' : '/';
      name += kParts[random() % std::size(kParts)];
    }
    return name;
  }
};

TEST_F(DosRobustnessTest, RandomCallsStayInsideTheDrive) {
  // The calls that change the disk come up more often.
  static const uint8_t kFunctions[] = {0x0E, 0x19, 0x1A, 0x2F, 0x30, 0x33, 0x36, 0x37, 0x3C, 0x3C,
                                       0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x40, 0x41, 0x42, 0x43, 0x4E,
                                       0x4F, 0x56, 0x56, 0x57, 0x25, 0x35, 0x01, 0x99};
  // The fixed seed makes a failing run repeatable with the same build; the distribution's results
  // may differ between standard libraries.
  std::mt19937 random(1985);
  // CX can be as large as 65535, so reads and writes need a buffer of this size to stay in bounds.
  std::vector<uint8_t> buffer(65536, 'z');
  // Declared outside the loop because a DTA set by 1Ah stays in use for searches in later turns.
  std::array<uint8_t, 43> dta{};
  for (int turn = 0; turn < 20000; ++turn) {
    std::string name = random_name(random), other = random_name(random);
    cpu::Regs r = regs(kFunctions[random() % std::size(kFunctions)], uint8_t(random() % 4));
    // A small range, so that random handles often hit files opened by earlier turns.
    r.bx = uint16_t(random() % 24);
    r.cx = uint16_t(random() % 3 == 0 ? random() : random() % 64);
    r.dx = uint16_t(random());
    // Replaces the low byte of DX, which 0Eh takes as a drive number.
    r.set_dl(uint8_t(random() % 6));
    // Sorts out the calls from 3Ch up that work on a handle or a running search; the rest get a
    // name, or null one time in eight.
    bool name_call = r.ah() >= 0x3C && r.ah() != 0x3E && r.ah() != 0x3F && r.ah() != 0x40 &&
                     r.ah() != 0x42 && r.ah() != 0x4F && r.ah() != 0x57;
    if (r.ah() == 0x1A)
      r.ds_dx = random() % 2 ? dta.data() : nullptr;
    else if (name_call)
      r.ds_dx = random() % 8 ? name.data() : nullptr;
    else
      r.ds_dx = buffer.data();
    r.es_di = other.data();
    dos_->call(r);
  }
  // Creating, renaming or deleting would show in the listing, and overwriting in the content. The
  // last check catches files placed beside the drive's own directory.
  EXPECT_EQ(host_names(top_ / "outside"), (std::vector<std::string>{"secret.txt"}));
  EXPECT_EQ(host_file(top_ / "outside" / "secret.txt"), "secret");
  EXPECT_EQ(host_names(top_), (std::vector<std::string>{"c", "outside"}));
}

}  // namespace
}  // namespace platform::dos_test
