// The error codes that DOS returns in AX, with the carry flag set, when an
// interrupt 21h call fails.
#pragma once

#include <cstdint>

namespace platform::dos {

enum class DosError : uint16_t {
  invalid_function = 0x01,
  file_not_found = 0x02,
  path_not_found = 0x03,
  too_many_open_files = 0x04,
  access_denied = 0x05,
  invalid_handle = 0x06,
  invalid_access_code = 0x0C,
  invalid_drive = 0x0F,
  not_same_device = 0x11,
  no_more_files = 0x12,
};

}  // namespace platform::dos
