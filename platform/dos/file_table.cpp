/*
 * Keeps open files in an array indexed by handle, where an empty slot is a free handle.
 * Descriptors of files in the table are closed through release, which also empties the slot, so
 * none is closed twice.
 */
#include "platform/dos/file_table.h"

#include <unistd.h>

namespace platform::dos {

FileTable::~FileTable() {
  for (auto& slot : slots_) release(slot);
}

void FileTable::release(std::optional<OpenFile>& slot) {
  // Device slots keep the default descriptor of -1 and have nothing to close.
  if (slot && slot->fd >= 0) ::close(slot->fd);
  slot.reset();
}

void FileTable::reset() {
  for (auto& slot : slots_) release(slot);
  slots_[0] = OpenFile{Device::console, Access::read};
  slots_[1] = OpenFile{Device::console, Access::write};
  slots_[2] = OpenFile{Device::console, Access::write};
  slots_[3] = OpenFile{Device::null, Access::read_write};
  slots_[4] = OpenFile{Device::null, Access::write};
}

OpenFile* FileTable::find(uint16_t handle) {
  if (handle >= kHandles || !slots_[handle]) return nullptr;
  // The pointer leads into the table itself and holds only until the slot is released.
  return &*slots_[handle];
}

bool FileTable::has_room() const {
  for (uint16_t handle = kFirstFileHandle; handle < kHandles; ++handle) {
    if (!slots_[handle]) return true;
  }
  return false;
}

std::optional<uint16_t> FileTable::add(const OpenFile& file) {
  for (uint16_t handle = kFirstFileHandle; handle < kHandles; ++handle) {
    if (!slots_[handle]) {
      slots_[handle] = file;
      return handle;
    }
  }
  if (file.fd >= 0) ::close(file.fd);
  return std::nullopt;
}

bool FileTable::close(uint16_t handle) {
  if (find(handle) == nullptr) return false;
  // Closing handles 0 to 4 reports success but changes nothing.
  if (handle >= kFirstFileHandle) release(slots_[handle]);
  return true;
}

}  // namespace platform::dos
