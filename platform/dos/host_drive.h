// One DOS drive: a host directory, seen through DOS's eyes.
//
// Only entries that DOS could hold are visible: valid 8.3 names (in any
// case), regular files and directories, whose real location (symlinks
// resolved) lies inside the drive's directory. Everything else — long or
// odd names, device names, fifos, sockets, symlinks leading out of the drive
// or nowhere — does not exist for DOS.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_name.h"
#include "platform/machines/pc_machine.h"

namespace platform::dos {

struct HostEntry {
  FcbName name;
  std::string entry_path;  // the host directory entry (maybe a symlink)
  std::string host_path;   // what it leads to, symlinks resolved, inside the drive
  bool directory = false;
  bool read_only = false;  // the host file has no owner write permission
  uint64_t size = 0;
  std::time_t mtime = 0;
};

struct DriveSpace {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
};

class HostDrive {
 public:
  explicit HostDrive(const DriveMapping& mapping);

  char letter() const { return letter_; }
  // The host directory with symlinks resolved; empty when it does not exist.
  const std::string& root() const { return root_; }
  bool usable() const { return !root_.empty(); }

  // Whether a host path (symlinks resolved) lies inside the drive.
  bool contains(const std::string& resolved_path) const;

  // The visible entries of host directory `dir` (a path inside the drive),
  // sorted by name; "." and ".." are not among them. When several host
  // names differ only in case, the first in byte order stands for them.
  std::vector<HostEntry> list(const std::string& dir) const;
  std::optional<HostEntry> find(const std::string& dir, const FcbName& name) const;
  // The entry as it is now; nullopt when it has gone or become invisible.
  std::optional<HostEntry> refresh(const HostEntry& entry) const;

  // Whether the drive has a size limit of its own.
  bool limited() const { return size_bytes_ != 0; }

  // Room for file data: with a size limit, the limit minus the sizes of all
  // files under the drive's directory (and never more than the host has).
  // The files are counted once, at the first call; DOS's own changes keep
  // the figure up to date through file_resized().
  DriveSpace space() const;

  // A regular file under the drive's directory changed size through DOS
  // (written, cut, created over; deleted: to 0).
  void file_resized(uint64_t old_size, uint64_t new_size);

 private:
  std::vector<std::pair<FcbName, std::string>> candidates(const std::string& dir) const;
  std::optional<HostEntry> describe(const std::string& host_path, const FcbName& name) const;
  uint64_t count_used_bytes() const;

  char letter_;
  std::string root_;
  uint64_t size_bytes_;
  // The bytes of the files under the directory, once counted.
  mutable std::optional<uint64_t> used_bytes_;
};

}  // namespace platform::dos
