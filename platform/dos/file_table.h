// DOS's handle table: handles 0 to 4 are the standard devices (input,
// output, error, auxiliary, printer); files get the lowest free handle from
// 5 up. The table owns the host descriptors of its open files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/dos/host_drive.h"

namespace platform::dos {

enum class Device : uint8_t {
  none,     // a disk file
  console,  // CON: reads give nothing, writes go to the console output
  null,     // NUL, and the auxiliary and printer devices: writes vanish
};

enum class Access : uint8_t { read = 0, write = 1, read_write = 2 };

struct OpenFile {
  Device device = Device::none;
  Access access = Access::read_write;
  int fd = -1;
  HostDrive* drive = nullptr;
  uint32_t position = 0;

  bool can_read() const { return access != Access::write; }
  bool can_write() const { return access != Access::read; }
};

class FileTable {
 public:
  static constexpr int kHandles = 20;
  static constexpr uint16_t kFirstFileHandle = 5;

  FileTable() { reset(); }
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Closes every file; the standard devices are open again.
  void reset();

  OpenFile* find(uint16_t handle);
  // Whether another file can be opened.
  bool has_room() const;
  // The new handle, nullopt when the table is full (the file's descriptor
  // is then closed).
  std::optional<uint16_t> add(const OpenFile& file);
  // False for a handle that is not open. The standard devices stay open.
  bool close(uint16_t handle);

 private:
  void release(std::optional<OpenFile>& slot);

  std::array<std::optional<OpenFile>, kHandles> slots_;
};

}  // namespace platform::dos
