/*
 * Turns drive letters, drive numbers and typed DOS paths into host drives and directories. Lookups
 * by letter, by number and by path all end in drive_by_letter, which compares capitals. The drive
 * list is filled only in the constructor, so the pointers handed out stay good while the set is
 * left in place.
 */
#include "platform/dos/drive_set.h"

#include "platform/dos/dos_path.h"

namespace platform::dos {
namespace {

char upper(char letter) { return char(letter & ~0x20); }

}  // namespace

DriveSet::DriveSet(const std::vector<DriveMapping>& drives, char current)
    : current_(upper(current)) {
  for (const DriveMapping& mapping : drives) drives_.emplace_back(mapping);
  // An unknown starting letter falls back to the first mapped drive; with no drives at all, every
  // lookup gives nullptr.
  if (drive_by_letter(current_) == nullptr && !drives_.empty()) current_ = drives_.front().letter();
}

HostDrive* DriveSet::drive_by_letter(char letter) {
  for (HostDrive& drive : drives_) {
    if (drive.letter() == upper(letter)) return &drive;
  }
  return nullptr;
}

HostDrive* DriveSet::drive(int number) {
  if (number == 0) return drive_by_letter(current_);
  if (number < 1 || number > 26) return nullptr;
  return drive_by_letter(char('A' + number - 1));
}

bool DriveSet::select(char letter) {
  if (drive_by_letter(letter) == nullptr) return false;
  current_ = upper(letter);
  return true;
}

int DriveSet::letter_count() const {
  // Drive H is number 8 and raises the count to 8, while drive C, number 3, leaves it at 5.
  int count = 5;
  for (const HostDrive& drive : drives_) {
    int number = drive.letter() - 'A' + 1;
    if (number > count && number <= 26) count = number;
  }
  return count;
}

Located DriveSet::locate(std::string_view text) {
  std::optional<DosPath> path = split_dos_path(text);
  if (!path) return {};
  HostDrive* target = drive_by_letter(path->drive ? path->drive : current_);
  if (target == nullptr || !target->usable()) return {};

  // The directories walked so far; ".." goes back along them, not to the
  // host parent, so a symlinked directory leads back where it came from.
  std::vector<std::string> walk = {target->root()};
  auto enter = [&](const std::string& part) {
    if (part == ".") return true;
    if (part == "..") {
      // The root is never popped, so walk.back() is valid throughout.
      if (walk.size() > 1) walk.pop_back();
      return true;
    }
    std::optional<FcbName> name = parse_name(part);
    if (!name) return false;
    std::optional<HostEntry> entry = target->find(walk.back(), *name);
    if (!entry || !entry->directory) return false;
    walk.push_back(entry->host_path);
    return true;
  };
  for (const std::string& part : path->directories) {
    if (!enter(part)) return {};
  }
  Location location;
  location.drive = target;
  location.name = path->name;
  // A final dot part is walked like a directory; enter cannot fail for these two, so its result is
  // not needed.
  if (location.name == "." || location.name == "..") {
    enter(location.name);
    location.name.clear();
  }
  location.dir = walk.back();
  location.at_root = walk.size() == 1;
  // A present location means success, whatever the error beside it says.
  return {std::move(location), DosError::path_not_found};
}

}  // namespace platform::dos
