// A DOS path split into its parts: "A:\DIR\NAME.EXT", "NAME.EXT", "..\X".
// Both '\' and '/' separate directories, as they do for DOS's own calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

struct DosPath {
  char drive = 0;          // upper-case letter, 0 for the current drive
  bool from_root = false;  // began with a separator
  // The directory names; "." and ".." are kept for the walk to interpret.
  std::vector<std::string> directories;
  // The last part, possibly empty ("SUB\" names no file).
  std::string name;
};

// nullopt for text that no DOS path can be: a colon anywhere but after a
// leading drive letter, control characters.
std::optional<DosPath> split_dos_path(std::string_view text);

}  // namespace platform::dos
