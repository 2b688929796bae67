// The drives of the machine and the walk from a DOS path to a host
// directory. The walk never leaves a drive: ".." at the root stays at the
// root, and every directory it enters is a visible entry of the one before.
// Each drive's current directory is its root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/host_drive.h"

namespace platform::dos {

// Where a DOS path leads: a host directory of a drive and the last part of
// the path, still as typed.
struct Location {
  HostDrive* drive = nullptr;
  std::string dir;
  std::string name;  // empty when the path names the directory itself
  bool at_root = false;
};

struct Located {
  std::optional<Location> location;
  DosError error = DosError::path_not_found;
};

class DriveSet {
 public:
  DriveSet(const std::vector<DriveMapping>& drives, char current);

  // 1 = A; 0 means the current drive. nullptr when no such drive.
  HostDrive* drive(int number);
  HostDrive* drive_by_letter(char letter);

  char current() const { return current_; }
  bool select(char letter);
  // How many drive letters DOS reports (the last letter in use, at least E).
  int letter_count() const;

  Located locate(std::string_view dos_path);

 private:
  std::vector<HostDrive> drives_;
  char current_;
};

}  // namespace platform::dos
