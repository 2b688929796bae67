// Files by handle: create, open, close, read, write, seek, date and time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos/dos_call_helpers.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_services.h"

namespace platform {

using dos::Access;
using dos::Device;
using dos::DosError;
using dos::fail;
using dos::OpenFile;
using dos::succeed;

namespace {

// Attributes that a create call refuses outright: a volume label or a directory is not made this
// way.
constexpr uint8_t kCreateRefused = dos::kAttrVolume | dos::kAttrDirectory;
// The file pointer has 32 bits, so no write goes past offset FFFFFFFFh, and a longer host file
// counts as this long when a seek starts from its end.
constexpr uint64_t kLargestDosFile = 0xFFFFFFFF;

// Never through a symlink (the entry was resolved and checked before), and
// never blocking on a fifo that appeared in between.
constexpr int kHostOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Opens a host file and makes sure it is a regular file. Returns the
// descriptor, or -1 with errno set.
int open_regular(const std::string& path, int flags, mode_t mode = 0) {
  int fd = ::open(path.c_str(), flags | kHostOpenFlags, mode);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set only after the close, which may change errno itself; callers turn errno into a DOS
    // error.
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Gives 0 when the host cannot tell the size, so callers cannot tell that case from an empty file.
uint64_t file_size(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
}

// Host errors that a write reports as a short count, the way DOS shows a full disk, and not as a
// failure.
bool disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

int host_access(Access access) {
  switch (access) {
    case Access::read: return O_RDONLY;
    case Access::write: return O_WRONLY;
    case Access::read_write: return O_RDWR;
  }
  return O_RDONLY;
}

// Where a name leads, for the calls that make or open one file.
struct FileTarget {
  dos::Location location;
  dos::FcbName name;
};

// Reads the name, locates its directory and parses the last part, stopping at the first step that
// fails with the reason in `error`. The caller picks `bad_name` because the calls differ: for a
// last part that is empty or malformed, create reports path not found and open reports file not
// found.
std::optional<FileTarget> file_target(dos::DriveSet& drives, const void* text, DosError& error,
                                      DosError bad_name) {
  std::optional<std::string> name = dos::read_name(text);
  if (!name) {
    error = DosError::path_not_found;
    return std::nullopt;
  }
  dos::Located located = drives.locate(*name);
  if (!located.location) {
    error = located.error;
    return std::nullopt;
  }
  std::optional<dos::FcbName> fcb = dos::parse_name(located.location->name);
  if (!fcb) {
    error = bad_name;
    return std::nullopt;
  }
  // The name was parsed above, before the location that holds its text is moved out.
  return FileTarget{std::move(*located.location), *fcb};
}

}  // namespace

// Opens a handle with no host file behind it. The comparison covers the blank-padded base only, so
// CON.TXT is the console too; the other device names, such as PRN or COM1, act as the null device.
void DosServices::open_device(cpu::Regs& regs, const dos::FcbName& name, Access access) {
  bool console = std::string_view(name.chars.data(), 8) == "CON     ";
  std::optional<uint16_t> handle =
      files_.add(OpenFile{console ? Device::console : Device::null, access});
  if (!handle) return fail(regs, DosError::too_many_open_files);
  regs.ax = *handle;
  succeed(regs);
}

// Makes a new file or empties an existing one, and leaves it open for reading and writing. The
// checks for a bad attribute, a bad path, a full handle table, and a directory or read-only entry
// come before the host open, because that open truncates at once.
void DosServices::create_file(cpu::Regs& regs) {
  if (regs.cx & kCreateRefused) return fail(regs, DosError::access_denied);
  DosError error{};
  std::optional<FileTarget> target =
      file_target(drives_, regs.ds_dx, error, DosError::path_not_found);
  if (!target) return fail(regs, error);
  // Checked before the host file is touched, so that a full table neither creates nor empties a
  // file. It is also what lets the result of add() be used unchecked below.
  if (!files_.has_room()) return fail(regs, DosError::too_many_open_files);
  if (dos::is_device_name(target->name)) return open_device(regs, target->name, Access::read_write);

  const dos::Location& where = target->location;
  std::optional<dos::HostEntry> existing = where.drive->find(where.dir, target->name);
  if (existing && (existing->directory || existing->read_only)) {
    return fail(regs, DosError::access_denied);
  }
  // An existing file keeps its host name; a new one is named in capitals.
  std::string path =
      existing ? existing->host_path : where.dir + '/' + dos::display_name(target->name);
  // The mode counts only for a file that is created; an existing one keeps its permissions. A new
  // 0444 file can still be written through this descriptor, since the host applies the mode to
  // later opens.
  mode_t mode = (regs.cx & dos::kAttrReadOnly) ? 0444 : 0666;
  int fd = open_regular(path, O_RDWR | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return fail(regs, dos::error_from_errno(errno, DosError::path_not_found));
  // Truncation gave back the old contents, so the drive is told that the size went from the old
  // value to 0.
  if (existing) where.drive->file_resized(existing->size, 0);
  regs.ax = *files_.add(OpenFile{Device::none, Access::read_write, fd, where.drive});
  succeed(regs);
}

void DosServices::open_file(cpu::Regs& regs) {
  // Bits 3-7 of the mode (sharing, inheritance) mean nothing here.
  uint8_t mode = regs.al() & 0x07;
  // Access modes run up to read_write; the remaining values that fit in three bits are refused
  // before the cast.
  if (mode > uint8_t(Access::read_write)) return fail(regs, DosError::invalid_access_code);
  Access access = Access(mode);
  DosError error{};
  std::optional<FileTarget> target =
      file_target(drives_, regs.ds_dx, error, DosError::file_not_found);
  if (!target) return fail(regs, error);
  if (!files_.has_room()) return fail(regs, DosError::too_many_open_files);
  if (dos::is_device_name(target->name)) return open_device(regs, target->name, access);

  const dos::Location& where = target->location;
  std::optional<dos::HostEntry> entry = where.drive->find(where.dir, target->name);
  if (!entry) return fail(regs, DosError::file_not_found);
  // A read-only entry opens for reading alone; asking for write or read-write access fails here,
  // before the host is asked.
  if (entry->directory || (entry->read_only && access != Access::read)) {
    return fail(regs, DosError::access_denied);
  }
  int fd = open_regular(entry->host_path, host_access(access));
  if (fd < 0) return fail(regs, dos::error_from_errno(errno, DosError::file_not_found));
  regs.ax = *files_.add(OpenFile{Device::none, access, fd, where.drive});
  succeed(regs);
}

void DosServices::close_file(cpu::Regs& regs) {
  if (!files_.close(regs.bx)) return fail(regs, DosError::invalid_handle);
  succeed(regs);
}

// Reads at the position kept in the table entry, not at the host's own offset, so seeks need no
// host call. At or past the end of the file the count is 0 and the call still succeeds.
void DosServices::read_file(cpu::Regs& regs) {
  OpenFile* file = files_.find(regs.bx);
  if (file == nullptr) return fail(regs, DosError::invalid_handle);
  if (!file->can_read()) return fail(regs, DosError::access_denied);
  // The standard input has no keyboard behind it: reads give nothing.
  if (file->device != Device::none || regs.cx == 0) {
    regs.ax = 0;
    return succeed(regs);
  }
  if (regs.ds_dx == nullptr) return fail(regs, DosError::access_denied);
  ssize_t got;
  do {
    got = ::pread(file->fd, regs.ds_dx, regs.cx, off_t(file->position));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return fail(regs, DosError::access_denied);
  file->position += uint32_t(got);
  regs.ax = uint16_t(got);
  succeed(regs);
}

void DosServices::write_file(cpu::Regs& regs) {
  OpenFile* file = files_.find(regs.bx);
  if (file == nullptr) return fail(regs, DosError::invalid_handle);
  if (!file->can_write()) return fail(regs, DosError::access_denied);
  // Devices take everything: AX reports the full count even when the text is dropped, as for the
  // null device or when no console output is set.
  if (file->device != Device::none) {
    if (file->device == Device::console && console_output_ && regs.ds_dx && regs.cx) {
      console_output_(std::string_view(static_cast<const char*>(regs.ds_dx), regs.cx));
    }
    regs.ax = regs.cx;
    return succeed(regs);
  }
  // A write of nothing sets the file's end at the file pointer.
  if (regs.cx == 0) {
    truncate_file(*file);
    regs.ax = 0;
    return succeed(regs);
  }
  if (regs.ds_dx == nullptr) return fail(regs, DosError::access_denied);
  std::optional<DosError> error;
  uint16_t written = write_to_file(*file, static_cast<const uint8_t*>(regs.ds_dx), regs.cx, error);
  if (error) return fail(regs, *error);
  regs.ax = written;
  succeed(regs);
}

uint16_t DosServices::write_to_file(OpenFile& file, const uint8_t* data, uint16_t count,
                                    std::optional<DosError>& error) {
  // As on a full disk, a write that does not fit stores what does and
  // reports the shorter count (0 when nothing fits).
  uint64_t end = std::min<uint64_t>(kLargestDosFile, uint64_t(file.position) + count);
  const bool limited = file.drive->limited();
  const uint64_t size = limited ? file_size(file.fd) : 0;
  if (limited) end = std::min(end, size + file.drive->space().free_bytes);
  // At most `count` bytes lie between the position and `end`, so the cast loses nothing. With size
  // 1000, 300 bytes free, position 900 and count 600, `end` drops from 1500 to 1300 and 400 bytes
  // are written. A position already beyond `end` leaves room for none.
  uint16_t room = end > file.position ? uint16_t(end - file.position) : 0;
  uint16_t done = 0;
  while (done < room) {
    ssize_t put = ::pwrite(file.fd, data + done, room - done, off_t(file.position) + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // An error counts only when nothing was stored; after a partial write the shorter count is
      // the answer.
      if (done == 0 && put < 0 && !disk_full(errno)) error = DosError::access_denied;
      break;
    }
    done = uint16_t(done + put);
  }
  if (limited && done > 0) {
    // Overwriting inside the file takes no space, so the new size is never reported below the old
    // one. In the example above the size goes from 1000 to 1300.
    file.drive->file_resized(size, std::max(size, uint64_t(file.position) + done));
  }
  file.position += done;
  return done;
}

// Cuts or extends the file to the pointer. Only extending needs space, so on a limited drive the
// new end is held to the old size plus the free bytes. The old size must be read before ftruncate
// changes it.
void DosServices::truncate_file(OpenFile& file) {
  uint64_t end = file.position;
  uint64_t size = file_size(file.fd);
  if (end > size && file.drive->limited()) {
    end = std::min(end, size + file.drive->space().free_bytes);
  }
  // A host that refuses leaves the file as it was: DOS has no error for it.
  if (::ftruncate(file.fd, off_t(end)) == 0) file.drive->file_resized(size, end);
}

void DosServices::seek_file(cpu::Regs& regs) {
  if (regs.al() > 2) return fail(regs, DosError::invalid_function);
  OpenFile* file = files_.find(regs.bx);
  if (file == nullptr) return fail(regs, DosError::invalid_handle);
  // CX is the high half and the offset is signed: CX = FFFFh with DX = FFF6h is -10, which moves a
  // pointer at 100 to 90 when AL is 1.
  int32_t offset = int32_t((uint32_t(regs.cx) << 16) | regs.dx);
  if (file->device == Device::none) {
    uint32_t base = 0;
    if (regs.al() == 1) base = file->position;
    if (regs.al() == 2) base = uint32_t(std::min(file_size(file->fd), kLargestDosFile));
    // The pointer is a 32-bit unsigned number and wraps as it does in DOS.
    file->position = base + uint32_t(offset);
  }
  // The new pointer goes back in DX:AX. A device skips the move and reports its pointer unchanged.
  regs.dx = uint16_t(file->position >> 16);
  regs.ax = uint16_t(file->position);
  succeed(regs);
}

// AL = 0 reads the host's modification time into CX (time) and DX (date); AL = 1 sets it from
// them. Devices have no stamp, so their handles count as invalid here.
void DosServices::file_date_time(cpu::Regs& regs) {
  if (regs.al() > 1) return fail(regs, DosError::invalid_function);
  OpenFile* file = files_.find(regs.bx);
  if (file == nullptr || file->device != Device::none) return fail(regs, DosError::invalid_handle);
  if (regs.al() == 0) {
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return fail(regs, DosError::access_denied);
    dos::PackedDateTime stamp = dos::pack_date_time(info.st_mtime);
    regs.cx = stamp.time;
    regs.dx = stamp.date;
    return succeed(regs);
  }
  struct timespec times[2] = {};
  // Leaves the access time alone; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = dos::unpack_date_time({regs.dx, regs.cx});
  if (::futimens(file->fd, times) != 0) return fail(regs, DosError::access_denied);
  succeed(regs);
}

}  // namespace platform
