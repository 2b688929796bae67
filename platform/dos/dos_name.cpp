/*
 * Turns file names between plain text and the blank-padded 11-character form. One parser, run in
 * three modes, serves typed names, search patterns and host entries, so they share the same
 * character rules and upper-casing. A host name that the strict mode refuses can get an alias in
 * two steps: alias_stem filters its characters, then alias_name adds a number. Matching, display
 * and the device test work on the padded form and rely on unused positions being blanks.
 */
#include "platform/dos/dos_name.h"

#include <algorithm>

namespace platform::dos {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

// Letters, digits and the punctuation that DOS accepts in file names.
bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // Blank, '.', '*' and '?' are absent, so a parsed name never holds a character that could be
  // taken for padding or a wildcard.
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// name and pattern cut a field that is too long, and pattern also takes wildcards; exact refuses
// such a field, so "LONGFILENAME" is not mistaken for "LONGFILE".
enum class Parse { name, pattern, exact };

// Fills one field (base or extension) of `out` from `text`. Returns false
// when the text cannot be a DOS name of the kind asked for.
bool fill_field(std::string_view text, size_t length, Parse mode, char* out) {
  if (mode == Parse::exact && text.size() > length) return false;
  size_t i = 0;
  for (char c : text) {
    if (c == '*' && mode == Parse::pattern) {
      // The star fills the rest of its field; DOS ignores what follows it.
      std::fill(out + i, out + length, '?');
      return true;
    }
    bool wildcard = (c == '?' && mode == Parse::pattern);
    // Checked before the length test, so a bad character refuses the name even in the part that
    // would be cut off.
    if (!wildcard && !is_name_char(c)) return false;
    if (i < length) out[i++] = upper(c);
  }
  return true;
}

std::optional<FcbName> parse(std::string_view text, Parse mode) {
  size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // An empty base also refuses "." and "..", which is why dot_name and dot_dot_name build theirs
  // through padded.
  if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  FcbName name;
  name.chars.fill(' ');
  if (!fill_field(base, kBaseLength, mode, name.chars.data())) return std::nullopt;
  if (!fill_field(extension, kExtensionLength, mode, name.chars.data() + kBaseLength)) {
    return std::nullopt;
  }
  return name;
}

FcbName padded(std::string_view base) {
  FcbName name;
  name.chars.fill(' ');
  std::copy(base.begin(), base.end(), name.chars.begin());
  return name;
}

}  // namespace

std::optional<FcbName> parse_name(std::string_view text) { return parse(text, Parse::name); }

std::optional<FcbName> parse_pattern(std::string_view text) { return parse(text, Parse::pattern); }

std::optional<FcbName> host_name_as_dos(std::string_view host_name) {
  return parse(host_name, Parse::exact);
}

AliasStem alias_stem(std::string_view host_name) {
  auto valid = [](std::string_view text, size_t most) {
    std::string kept;
    for (char c : text) {
      if (kept.size() == most) break;
      if (is_name_char(c)) kept += upper(c);
    }
    return kept;
  };
  // Splits at the last dot, unlike parse: "my.long file.text" gives MYLONGFILE and TEX, and
  // ".profile" gives an empty base and PRO, so its first alias is "~1.PRO".
  const size_t dot = host_name.rfind('.');
  if (dot == std::string_view::npos) return {valid(host_name, host_name.size()), ""};
  return {valid(host_name.substr(0, dot), dot), valid(host_name.substr(dot + 1), kExtensionLength)};
}

std::optional<FcbName> alias_name(const AliasStem& stem, unsigned number) {
  const std::string tail = '~' + std::to_string(number);
  // The size test must come before the subtraction below, which would wrap around for a tail
  // longer than 8. For number 12 the tail "~12" leaves 5 characters of the base.
  if (number == 0 || tail.size() > kBaseLength) return std::nullopt;
  const std::string base = stem.base.substr(0, kBaseLength - tail.size()) + tail;
  FcbName name;
  name.chars.fill(' ');
  std::copy(base.begin(), base.end(), name.chars.begin());
  std::copy_n(stem.extension.begin(), std::min(stem.extension.size(), kExtensionLength),
              name.chars.begin() + kBaseLength);
  return name;
}

bool pattern_matches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.chars.size(); ++i) {
    if (pattern.chars[i] != '?' && pattern.chars[i] != name.chars[i]) return false;
  }
  return true;
}

FcbName dot_name() { return padded("."); }
FcbName dot_dot_name() { return padded(".."); }

std::string display_name(const FcbName& name) {
  std::string_view chars(name.chars.data(), name.chars.size());
  std::string_view base = chars.substr(0, kBaseLength);
  std::string_view extension = chars.substr(kBaseLength);
  auto trim = [](std::string_view field) {
    // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return field.substr(0, field.find_last_not_of(' ') + 1);
  };
  std::string text(trim(base));
  if (!trim(extension).empty()) {
    text += '.';
    text += trim(extension);
  }
  return text;
}

bool is_device_name(const FcbName& name) {
  // Only the base is compared, and in full: "CON.TXT" is a device, "CONS" is not.
  std::string_view base(name.chars.data(), kBaseLength);
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  static constexpr std::string_view kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

}  // namespace platform::dos
