// Small pieces shared by the interrupt 21h functions: results in the DOS
// register convention, names from the caller's memory, host errors as DOS
// errors.
#pragma once

#include <optional>
#include <string>

#include "platform/cpu/cpu_api.h"
#include "platform/dos/dos_errors.h"

namespace platform::dos {

// Names longer than this (DOS allows 64 characters of path) are refused.
constexpr size_t kLongestName = 128;

inline void succeed(cpu::Regs& regs) { regs.set_carry(false); }

inline void fail(cpu::Regs& regs, DosError error) {
  regs.ax = uint16_t(error);
  regs.set_carry(true);
}

inline void finish(cpu::Regs& regs, std::optional<DosError> error) {
  error ? fail(regs, *error) : succeed(regs);
}

// The NUL-terminated name at `pointer`; nullopt for a null pointer or a
// name without its NUL within kLongestName characters.
std::optional<std::string> read_name(const void* pointer);

// The DOS error for a failed host call: missing entries as `missing`, too
// many descriptors as too many open files, everything else access denied.
DosError error_from_errno(int error, DosError missing);

}  // namespace platform::dos
