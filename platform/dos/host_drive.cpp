#include "platform/dos/host_drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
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

// Every entry of a host directory with the DOS name it goes by, sorted by
// DOS name. Names come from the host names alone, so an entry that turns
// out invisible (a fifo, a link leading out) still holds its name.
HostDrive::NamedEntries HostDrive::names(const std::string& dir) const {
  std::vector<std::string> host_names;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string host_name = it->path().filename().string();
    if (host_name.empty() || host_name.front() == '.') continue;
    host_names.push_back(std::move(host_name));
  }
  std::sort(host_names.begin(), host_names.end());  // byte order

  NamedEntries named;
  std::set<FcbName> taken;
  std::vector<const std::string*> unnamed;
  for (const std::string& host_name : host_names) {
    std::optional<FcbName> own = host_name_as_dos(host_name);
    if (own && !is_device_name(*own) && taken.insert(*own).second) {
      named.emplace_back(*own, host_name);
    } else {
      unnamed.push_back(&host_name);
    }
  }
  give_aliases(dir, unnamed, taken, named);
  std::sort(named.begin(), named.end());
  return named;
}

// Aliases for the host names that have no DOS name of their own, in their
// order: first the aliases this run gave before, while no real name holds
// them; then new ones, each the smallest number free of every name of the
// directory and of every alias given before.
void HostDrive::give_aliases(const std::string& dir,
                             const std::vector<const std::string*>& unnamed,
                             std::set<FcbName>& taken, NamedEntries& named) const {
  std::map<std::string, FcbName>& given = aliases_[dir];
  std::vector<const std::string*> fresh;
  for (const std::string* host_name : unnamed) {
    auto before = given.find(*host_name);
    if (before != given.end() && taken.insert(before->second).second) {
      named.emplace_back(before->second, *host_name);
    } else {
      fresh.push_back(host_name);
    }
  }
  for (const auto& entry : given) taken.insert(entry.second);
  // The last number tried for each stem: later names of the same stem
  // start above it, as everything below is taken.
  std::map<std::pair<std::string, std::string>, unsigned> last_number;
  for (const std::string* host_name : fresh) {
    const AliasStem stem = alias_stem(*host_name);
    unsigned& number = last_number[{stem.base, stem.extension}];
    std::optional<FcbName> alias;
    do {
      alias = alias_name(stem, ++number);
    } while (alias && taken.count(*alias) != 0);
    if (!alias) continue;  // no number left: the entry stays invisible
    taken.insert(*alias);
    given[*host_name] = *alias;
    named.emplace_back(*alias, *host_name);
  }
}

std::vector<HostEntry> HostDrive::list(const std::string& dir) const {
  std::vector<HostEntry> entries;
  for (const auto& [name, host_name] : names(dir)) {
    if (auto entry = describe(dir + '/' + host_name, name)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<HostEntry> HostDrive::find(const std::string& dir, const FcbName& name) const {
  for (const auto& [candidate, host_name] : names(dir)) {
    if (candidate == name) return describe(dir + '/' + host_name, name);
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
