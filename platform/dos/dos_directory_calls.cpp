// Calls on names and directories: delete, attributes, find first and next,
// rename.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos/dos_call_helpers.h"
#include "platform/dos/dos_services.h"

namespace platform {

using dos::DosError;
using dos::fail;
using dos::succeed;

namespace {

constexpr uint8_t kSetRefused = dos::kAttrVolume | dos::kAttrDirectory;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

dos::Located locate_name(dos::DriveSet& drives, const void* text) {
  std::optional<std::string> name = dos::read_name(text);
  if (!name) return {};
  return drives.locate(*name);
}

// The visible entry that a located path names, or the error DOS gives.
std::optional<dos::HostEntry> entry_at(const dos::Location& where, DosError& error) {
  std::optional<dos::FcbName> name = dos::parse_name(where.name);
  if (!name || dos::is_device_name(*name)) {
    error = DosError::file_not_found;
    return std::nullopt;
  }
  std::optional<dos::HostEntry> entry = where.drive->find(where.dir, *name);
  if (!entry) error = DosError::file_not_found;
  return entry;
}

bool host_entry_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

void DosServices::delete_file(cpu::Regs& regs) {
  dos::Located located = locate_name(drives_, regs.ds_dx);
  if (!located.location) return fail(regs, located.error);
  DosError error{};
  std::optional<dos::HostEntry> entry = entry_at(*located.location, error);
  // Deleting looks for files only, so a directory is not found.
  if (!entry || entry->directory) return fail(regs, DosError::file_not_found);
  if (entry->read_only) return fail(regs, DosError::access_denied);
  // A symlink's target stays, and its bytes with it.
  struct stat link {};
  const bool regular = ::lstat(entry->entry_path.c_str(), &link) == 0 && S_ISREG(link.st_mode);
  if (::unlink(entry->entry_path.c_str()) != 0) {
    return fail(regs, dos::error_from_errno(errno, DosError::file_not_found));
  }
  if (regular) located.location->drive->file_resized(uint64_t(link.st_size), 0);
  succeed(regs);
}

void DosServices::file_attributes(cpu::Regs& regs) {
  if (regs.al() > 1) return fail(regs, DosError::invalid_function);
  dos::Located located = locate_name(drives_, regs.ds_dx);
  if (!located.location) return fail(regs, located.error);
  const dos::Location& where = *located.location;
  // A path ending in "." or ".." names a directory itself.
  if (where.name.empty() && regs.al() == 0) {
    regs.cx = dos::kAttrDirectory;
    return succeed(regs);
  }
  DosError error{};
  std::optional<dos::HostEntry> entry = entry_at(where, error);
  if (!entry) return fail(regs, error);
  if (regs.al() == 0) {
    regs.cx = dos::attributes_of(*entry);
    return succeed(regs);
  }
  // Only the read-only bit has a host counterpart (the write permission);
  // archive, hidden and system are taken and forgotten.
  if ((regs.cx & kSetRefused) || entry->directory) return fail(regs, DosError::access_denied);
  struct stat info {};
  if (::stat(entry->host_path.c_str(), &info) != 0) return fail(regs, DosError::file_not_found);
  mode_t mode = info.st_mode & 07777;
  mode = (regs.cx & dos::kAttrReadOnly) ? (mode & ~kWriteBits) : (mode | S_IWUSR);
  if (::chmod(entry->host_path.c_str(), mode) != 0) return fail(regs, DosError::access_denied);
  succeed(regs);
}

void DosServices::find_first(cpu::Regs& regs) {
  dos::Located located = locate_name(drives_, regs.ds_dx);
  if (!located.location) return fail(regs, located.error);
  const dos::Location& where = *located.location;
  std::optional<dos::FcbName> pattern = dos::parse_pattern(where.name);
  if (!pattern) return fail(regs, DosError::no_more_files);
  dos::SearchRequest request{where.drive, where.dir, where.at_root, *pattern, regs.cl()};
  dos::finish(regs, searches_.first(dta_, request));
}

void DosServices::find_next(cpu::Regs& regs) { dos::finish(regs, searches_.next(dta_)); }

void DosServices::rename_file(cpu::Regs& regs) {
  dos::Located old_located = locate_name(drives_, regs.ds_dx);
  if (!old_located.location) return fail(regs, old_located.error);
  dos::Located new_located = locate_name(drives_, regs.es_di);
  if (!new_located.location) return fail(regs, new_located.error);
  const dos::Location& from = *old_located.location;
  const dos::Location& to = *new_located.location;
  if (from.drive != to.drive) return fail(regs, DosError::not_same_device);

  DosError error{};
  std::optional<dos::HostEntry> entry = entry_at(from, error);
  if (!entry) return fail(regs, error);
  std::optional<dos::FcbName> new_name = dos::parse_name(to.name);
  if (!new_name || dos::is_device_name(*new_name)) return fail(regs, DosError::path_not_found);
  // A directory may be renamed where it is, not moved elsewhere.
  if (entry->directory && from.dir != to.dir) return fail(regs, DosError::access_denied);
  // The new name must be free, for DOS and on the host (an invisible host
  // entry of that name is not overwritten either).
  std::string new_path = to.dir + '/' + dos::display_name(*new_name);
  if (to.drive->find(to.dir, *new_name) || host_entry_exists(new_path)) {
    return fail(regs, DosError::access_denied);
  }
  if (::rename(entry->entry_path.c_str(), new_path.c_str()) != 0) {
    return fail(regs, dos::error_from_errno(errno, DosError::path_not_found));
  }
  succeed(regs);
}

}  // namespace platform
