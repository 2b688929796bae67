// File names as DOS sees them: 8 characters of base name and 3 of extension,
// in the blank-padded upper-case form of a directory entry.
//
// Names handed to DOS are parsed the way DOS 3 parses them for its handle
// calls: letters are upper-cased and a base or extension that is too long is
// cut to 8 or 3 characters. Host directory entries are stricter: a host
// name that already is a valid 8.3 name (in any case) is its own DOS name;
// any other is seen through a short alias, BASE~N.EXT (see alias_name).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// 8 base characters then 3 extension characters, blank padded. In a search
// pattern '?' stands for any character, including the padding.
struct FcbName {
  std::array<char, 11> chars{};
  friend bool operator==(const FcbName&, const FcbName&) = default;
  friend auto operator<=>(const FcbName&, const FcbName&) = default;
};

// A name to open, create, delete or rename: no wildcards. nullopt when the
// text is not a DOS name (empty base, a second dot, a character DOS refuses).
std::optional<FcbName> parse_name(std::string_view text);

// A search pattern: '?' matches one character, '*' fills the rest of its
// field with '?'. "*" alone matches names without an extension; "*.*"
// matches every name.
std::optional<FcbName> parse_pattern(std::string_view text);

// A host directory entry's name, when it is exactly a valid 8.3 name.
std::optional<FcbName> host_name_as_dos(std::string_view host_name);

// What a host name's alias is made of: the characters DOS accepts,
// upper-cased, of the part before the last dot (its other dots, spaces and
// the like dropped), and the first three of them after the last dot.
struct AliasStem {
  std::string base;
  std::string extension;
};
AliasStem alias_stem(std::string_view host_name);

// The stem's alias number `number` (1 and up): BASE~N.EXT, the base cut to
// leave room for "~N" in 8 characters ("LONGFI~1", "LONGF~10"). nullopt
// when the number does not fit (above 9999999).
std::optional<FcbName> alias_name(const AliasStem& stem, unsigned number);

bool pattern_matches(const FcbName& pattern, const FcbName& name);

// The entries "." and ".." of a subdirectory.
FcbName dot_name();
FcbName dot_dot_name();

// "NAME.EXT" (no dot when the extension is blank), as in a search result and
// as new host files are named.
std::string display_name(const FcbName& name);

// CON, NUL, AUX, PRN, COMn, LPTn, CLOCK$: names that DOS takes as devices
// in every directory and with any extension.
bool is_device_name(const FcbName& name);

}  // namespace platform::dos
