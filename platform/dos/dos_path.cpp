/*
 * Splits path text by its characters alone, after taking off a drive prefix and refusing stray
 * colons and control characters; nothing is looked up on the host.
 */
#include "platform/dos/dos_path.h"

namespace platform::dos {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<DosPath> split_dos_path(std::string_view text) {
  DosPath path;
  if (text.size() >= 2 && text[1] == ':') {
    if (!is_letter(text[0])) return std::nullopt;
    // Clearing bit 5 makes a letter upper case: 'c' (63h) becomes 'C' (43h).
    path.drive = char(text[0] & ~0x20);
    text.remove_prefix(2);
  }
  for (char c : text) {
    if (c == ':' || (unsigned char)c < 0x20) return std::nullopt;
  }
  if (!text.empty() && is_separator(text.front())) {
    path.from_root = true;
  }
  std::string part;
  for (char c : text) {
    if (!is_separator(c)) {
      part += c;
      continue;
    }
    // Doubled separators name nothing in between; skip the empty part.
    if (!part.empty()) path.directories.push_back(std::move(part));
    part.clear();
  }
  path.name = std::move(part);
  return path;
}

}  // namespace platform::dos
