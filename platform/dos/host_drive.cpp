/*
 * Shows a host directory as a DOS drive. Listing and searching both take names from candidates and
 * pass them through describe, which resolves symlinks, checks that the target is inside the drive
 * and reads its attributes; refresh repeats only that second step. Free space is worked out apart
 * from this, from a file count that is made once and then adjusted.
 */
#include "platform/dos/host_drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform::dos {
namespace fs = std::filesystem;

namespace {

// The path must exist for canonical to succeed, so an empty result stands for a missing target, a
// broken link or some other failure to resolve.
std::string resolve(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? std::string() : real.string();
}

}  // namespace

HostDrive::HostDrive(const DriveMapping& mapping)
    : letter_(char(mapping.letter & ~0x20)),
      root_(resolve(mapping.host_dir)),
      size_bytes_(mapping.size_bytes) {
  std::error_code error;
  // A mapping to something other than a directory ends up like a missing one: the root is empty
  // and the drive is not usable.
  if (!root_.empty() && !fs::is_directory(root_, error)) root_.clear();
}

bool HostDrive::contains(const std::string& resolved_path) const {
  if (root_.empty()) return false;
  if (resolved_path == root_) return true;
  // The closing slash keeps siblings out: with root /srv/c, the path /srv/cd/x does not match
  // /srv/c/. The root / already ends in one and must not get a second.
  std::string prefix = root_ == "/" ? root_ : root_ + '/';
  return resolved_path.compare(0, prefix.size(), prefix) == 0;
}

std::optional<HostEntry> HostDrive::describe(const std::string& host_path,
                                             const FcbName& name) const {
  std::string real = resolve(host_path);
  // The check needs the resolved path, since the unresolved one would look inside the drive even
  // for a link leading out of it.
  if (real.empty() || !contains(real)) return std::nullopt;
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0) return std::nullopt;
  bool directory = S_ISDIR(info.st_mode);
  if (!directory && !S_ISREG(info.st_mode)) return std::nullopt;
  HostEntry entry;
  entry.name = name;
  entry.entry_path = host_path;
  entry.host_path = std::move(real);
  entry.directory = directory;
  entry.read_only = !directory && (info.st_mode & S_IWUSR) == 0;
  entry.size = directory ? 0 : uint64_t(info.st_size);
  entry.mtime = info.st_mtime;
  return entry;
}

// The names in a host directory that could be DOS names, with their host
// names, sorted so that case twins resolve the same way every time.
std::vector<std::pair<FcbName, std::string>> HostDrive::candidates(const std::string& dir) const {
  std::vector<std::pair<FcbName, std::string>> found;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string host_name = it->path().filename().string();
    std::optional<FcbName> name = host_name_as_dos(host_name);
    if (!name || is_device_name(*name)) continue;
    found.emplace_back(*name, std::move(host_name));
  }
  // Pairs compare by DOS name first and host name second, which puts case twins next to each
  // other.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<HostEntry> HostDrive::list(const std::string& dir) const {
  std::vector<HostEntry> entries;
  for (const auto& [name, host_name] : candidates(dir)) {
    // Only a twin that was accepted hides the later ones. If README is a link out of the drive and
    // readme is a plain file, README is refused by describe and readme takes the name.
    if (!entries.empty() && entries.back().name == name) continue;
    if (auto entry = describe(dir + '/' + host_name, name)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<HostEntry> HostDrive::find(const std::string& dir, const FcbName& name) const {
  for (const auto& [candidate, host_name] : candidates(dir)) {
    if (candidate != name) continue;
    if (auto entry = describe(dir + '/' + host_name, name)) return entry;
  }
  return std::nullopt;
}

std::optional<HostEntry> HostDrive::refresh(const HostEntry& entry) const {
  // Starting from the directory entry rather than the old target means that a symlink pointed
  // elsewhere since then is followed anew.
  std::optional<HostEntry> now = describe(entry.entry_path, entry.name);
  if (now && now->directory != entry.directory) return std::nullopt;
  return now;
}

uint64_t HostDrive::count_used_bytes() const {
  uint64_t total = 0;
  std::error_code error;
  auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(root_, options, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code status_error;
    // Links are left out because a file reached through one would be counted again beside its
    // target, or might lie outside the drive.
    if (it->is_regular_file(status_error) && !it->is_symlink(status_error)) {
      uint64_t size = it->file_size(status_error);
      if (!status_error) total += size;
    }
  }
  return total;
}

DriveSpace HostDrive::space() const {
  DriveSpace host;
  struct statvfs info {};
  if (!root_.empty() && ::statvfs(root_.c_str(), &info) == 0) {
    host.total_bytes = uint64_t(info.f_blocks) * info.f_frsize;
    host.free_bytes = uint64_t(info.f_bavail) * info.f_frsize;
  }
  if (size_bytes_ == 0) return host;
  if (!used_bytes_) used_bytes_ = count_used_bytes();
  // With a limit of 1000 bytes and 1200 used, the plain subtraction would wrap round to a huge
  // number; the result here is 0.
  uint64_t left = *used_bytes_ >= size_bytes_ ? 0 : size_bytes_ - *used_bytes_;
  return {size_bytes_, std::min(left, host.free_bytes)};
}

void HostDrive::file_resized(uint64_t old_size, uint64_t new_size) {
  if (!used_bytes_) return;  // not counted yet: the count will see the change
  // With 500 bytes used, a file cut from 200 to 50 leaves 300 + 50 = 350. The subtraction stops at
  // 0 for the same reason as in space().
  const uint64_t rest = *used_bytes_ >= old_size ? *used_bytes_ - old_size : 0;
  used_bytes_ = rest + new_size;
}

}  // namespace platform::dos
