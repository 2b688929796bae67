// Drives with a size of their own fill up as a DOS disk does.
#include <functional>
#include <utility>

#include "dos_fixture.h"

namespace platform::dos_test {
namespace {

constexpr uint64_t kDriveBytes = 20480;  // ten 2048-byte clusters

class DosDriveSpaceTest : public DosFixture {
 protected:
  void SetUp() override {
    fs::create_directory(top_ / "small");
    put_host_file(top_ / "small" / "SUB" / "EXISTING.DAT", std::string(4096, 'e'));
    boot({DriveMapping{'C', drive_c().string(), 0},
          DriveMapping{'B', (top_ / "small").string(), kDriveBytes},
          DriveMapping{'D', (top_ / "missing").string(), 0}},
         'B');
  }

  struct Space {
    int sectors_per_cluster, free_clusters, bytes_per_sector, total_clusters;
    friend bool operator==(const Space&, const Space&) = default;
  };
  Space free_space(uint8_t drive) {
    cpu::Regs r = regs(0x36);
    r.set_dl(drive);
    run(r);
    return {r.ax, r.bx, r.cx, r.dx};
  }
};

TEST_F(DosDriveSpaceTest, FreeSpaceCountsTheFilesOnTheDrive) {
  EXPECT_EQ(free_space(0), (Space{4, 8, 512, 10}));  // B is current
  EXPECT_EQ(free_space(2), free_space(0));
  make_file("ONE.DAT", std::string(2048, 'x'));
  EXPECT_EQ(free_space(2), (Space{4, 7, 512, 10}));
  make_file("PART.DAT", "x");  // the drive counts bytes; a part cluster is not free
  EXPECT_EQ(free_space(2).free_clusters, 6);
  Space host = free_space(3);  // C: the host's own space
  EXPECT_EQ(host.sectors_per_cluster, 4);
  EXPECT_EQ(host.bytes_per_sector, 512);
  EXPECT_LE(host.free_clusters, host.total_clusters);
  EXPECT_EQ(free_space(1).sectors_per_cluster, 0xFFFF);  // A: no such drive
  EXPECT_EQ(free_space(4).sectors_per_cluster, 0xFFFF);  // D: its directory is missing
  EXPECT_EQ(create("D:NEW.TXT"), failed(DosError::path_not_found));
  EXPECT_FALSE(fs::exists(top_ / "missing"));
  EXPECT_EQ(free_space(27).sectors_per_cluster, 0xFFFF);
}

TEST_F(DosDriveSpaceTest, AFullDriveGivesShortWrites) {
  int handle = create("BIG.DAT");
  std::string block(10000, 'b');
  EXPECT_EQ(write(handle, block), 10000);
  EXPECT_EQ(write(handle, block), 6384);  // 20480 - 4096 - 10000
  EXPECT_EQ(write(handle, block), 0);
  EXPECT_EQ(free_space(2).free_clusters, 0);
  // Rewriting bytes that exist needs no room.
  EXPECT_EQ(seek(handle, 0, 0), 0);
  EXPECT_EQ(write(handle, "rewritten"), 9);
  // Cutting the file gives the room back.
  EXPECT_EQ(seek(handle, 0, 2048), 2048);
  EXPECT_EQ(write(handle, ""), 0);
  close(handle);
  EXPECT_EQ(fs::file_size(top_ / "small" / "BIG.DAT"), 2048u);
  EXPECT_EQ(free_space(2).free_clusters, 7);
  // A seek far past the end cannot grow the file beyond the drive either.
  handle = open("BIG.DAT", 1);
  EXPECT_EQ(seek(handle, 0, 100000), 100000);
  EXPECT_EQ(write(handle, "far"), 0);
  EXPECT_EQ(write(handle, ""), 0);
  close(handle);
  EXPECT_LE(fs::file_size(top_ / "small" / "BIG.DAT"), kDriveBytes - 4096);
}

// The drive counts its files once and then follows DOS's own changes: after
// each kind of change, a write that fills the drive stores exactly what a
// fresh count of the host's files leaves.
TEST_F(DosDriveSpaceTest, TheCountOfUsedBytesFollowsEveryChange) {
  const fs::path root = top_ / "small";
  auto host_bytes = [&] {
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
  };
  auto expect_fill_leaves_host_count = [&](const char* after) {
    SCOPED_TRACE(after);
    const uint64_t left = kDriveBytes - host_bytes();
    int fill = create("FILL.DAT");
    EXPECT_EQ(write(fill, std::string(kDriveBytes, 'f')), int(left));
    close(fill);
    EXPECT_EQ(remove("FILL.DAT"), 0);
  };
  expect_fill_leaves_host_count("nothing yet");
  int a = create("A.DAT");
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a new file written", [&] { write(a, std::string(3000, 'a')); }},
      {"bytes rewritten in place", [&] { seek(a, 0, 1000); write(a, std::string(500, 'r')); }},
      {"a write past the end", [&] { seek(a, 0, 5000); write(a, "tail"); }},
      {"the file cut", [&] { seek(a, 0, 2000); write(a, ""); }},
      {"a file created over", [&] { make_file("SUB\\EXISTING.DAT", "ten bytes!"); }},
      {"a rename into a directory", [&] { close(a); EXPECT_EQ(rename("A.DAT", "SUB\\C.DAT"), 0); }},
      {"a file deleted", [&] {
         make_file("D.DAT", std::string(700, 'd'));
         EXPECT_EQ(remove("D.DAT"), 0);
       }},
      {"a second file deleted", [&] { EXPECT_EQ(remove("SUB\\C.DAT"), 0); }},
  };
  for (const auto& [after, change] : changes) {
    change();
    expect_fill_leaves_host_count(after);
  }
}

TEST_F(DosDriveSpaceTest, DeletingFreesSpace) {
  EXPECT_EQ(remove("SUB\\EXISTING.DAT"), 0);
  EXPECT_EQ(free_space(2).free_clusters, 10);
}

}  // namespace
}  // namespace platform::dos_test
