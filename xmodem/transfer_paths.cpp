/*
 * Splits and completes DOS paths from their text, asking DOS only for the switch character and a
 * name's attributes. All separator tests go through is_directory_separator, so the other functions
 * follow the current switch character.
 */
#include "xmodem/transfer_paths.h"

#include <cstring>

#include "core/dos.h"

bool is_directory_separator(char c) {
  return (c == '\\' || c == '/') && c != dos_switch_char();
}

int path_prefix(const char* path, char* out) {
  int start = 0;
  // The whole path is copied before the cut, so out needs room for all of it. "B:\UP\A.TXT" gives
  // "B:\UP\" and 6.
  for (int i = 0; path[i] != '\0'; ++i) {
    out[i] = path[i];
    if (path[i] == ':' || is_directory_separator(path[i])) start = i + 1;
  }
  out[start] = '\0';
  return start;
}

int is_directory_name(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0) return 1;
  const char last = name[length - 1];
  if (last == ':' || is_directory_separator(last)) return 1;
  const int attributes = dos_get_attributes(name);
  // The -1 test is needed because a failure value of all one bits would also show the directory
  // bit.
  return attributes != -1 && (attributes & kAttrDirectory) ? 1 : 0;
}

int add_wildcard(char* name) {
  if (!is_directory_name(name)) return 0;
  const size_t length = std::strlen(name);
  const char* pattern;
  if (length == 0 || is_directory_separator(name[length - 1])) pattern = "*.*";
  else pattern = is_directory_separator('/') ? "/*.*" : "\\*.*";
  std::strcat(name, pattern);
  return 1;
}

bool is_device_name(const char* name) {
  static const char* const kDevices[] = {"CON",  "AUX",  "PRN",  "NUL",  "COM1",
                                         "COM2", "COM3", "COM4", "LPT1", "LPT2",
                                         "LPT3", "CLOCK$"};
  const char* dot = std::strchr(name, '.');
  // Only the part before the dot counts: CON.TXT matches CON, while CONFIG differs in length and
  // does not.
  const size_t base = dot ? size_t(dot - name) : std::strlen(name);
  for (const char* device : kDevices)
    if (std::strlen(device) == base && std::strncmp(name, device, base) == 0) return true;
  return false;
}
