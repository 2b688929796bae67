/*
 * Copies names out of the caller's memory with a bounded scan and turns host errno values into DOS
 * errors.
 */
#include "platform/dos/dos_call_helpers.h"

#include <cerrno>

namespace platform::dos {

std::optional<std::string> read_name(const void* pointer) {
  if (pointer == nullptr) return std::nullopt;
  const char* text = static_cast<const char*>(pointer);
  // The bound is inclusive: a 128-character name passes with its NUL at text[128], and nothing
  // beyond that is read.
  for (size_t length = 0; length <= kLongestName; ++length) {
    if (text[length] == '\0') return std::string(text, length);
  }
  return std::nullopt;
}

DosError error_from_errno(int error, DosError missing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return missing;
    case EMFILE:
    case ENFILE: return DosError::too_many_open_files;
    default: return DosError::access_denied;
  }
}

}  // namespace platform::dos
