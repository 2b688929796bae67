// One DOS drive: a host directory, seen through DOS's eyes.
//
// Only entries that DOS could hold are visible: regular files and
// directories whose real location (symlinks resolved) lies inside the
// drive's directory. Fifos, sockets, symlinks leading out of the drive or
// nowhere do not exist for DOS, nor do names that begin with a dot (hidden
// on the host too).
//
// A host name that is a valid 8.3 name (in any case) is its own DOS name.
// Every other one (a long name, a name with spaces or odd characters, a
// device's name, the second of two names that differ only in case) gets an
// alias, BASE~N.EXT, N the smallest number that no other name of the
// directory holds. The names are given in the host names' byte order, the
// 8.3 ones first, so the same directory contents give the same aliases every
// run; within a run an alias stays with its host name (it moves only when a
// host file of exactly that 8.3 name appears, since a real name always wins),
// and the alias of a host file that has gone is not given to another.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_name.h"
#include "platform/boards/pc_machine.h"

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
  // sorted by DOS name; "." and ".." are not among them.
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
  using NamedEntries = std::vector<std::pair<FcbName, std::string>>;
  NamedEntries names(const std::string& dir) const;
  void give_aliases(const std::string& dir, const std::vector<const std::string*>& unnamed,
                    std::set<FcbName>& taken, NamedEntries& named) const;
  std::optional<HostEntry> describe(const std::string& host_path, const FcbName& name) const;
  uint64_t count_used_bytes() const;

  char letter_;
  std::string root_;
  uint64_t size_bytes_;
  // The bytes of the files under the directory, once counted.
  mutable std::optional<uint64_t> used_bytes_;
  // The aliases given so far in this run: host directory -> host name -> alias.
  mutable std::map<std::string, std::map<std::string, FcbName>> aliases_;
};

}  // namespace platform::dos
