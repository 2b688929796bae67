// The fields of the patch area as an installer sees them: each one's name,
// place, the values the program can use and what each value means.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace patch_tool {

// A value of a field with a fixed set of values, and its name.
struct Choice {
  uint16_t value;
  const char* meaning;
};

enum class FieldKind {
  key,      // a key code, 1 to 255 (0 is "no key" and would never match)
  choice,   // one of `choices`
  rate,     // a speed code 0 to 2 or a rate that some build's table lists
  so_mode,  // any word; 4 and 8 switch the shift-out handling on
  text,     // NUL-padded text of `text_size` bytes
};

struct Field {
  const char* name;
  uint16_t offset;
  FieldKind kind;
  std::span<const Choice> choices = {};
  uint16_t text_size = 0;
};

std::span<const Field> patch_fields();
const Field* field_named(const std::string& name);

// The word to store for `text` (a number, decimal or 0x hex, or for a
// choice field the name of a value, in any case); nothing when the field
// cannot hold it.
std::optional<uint16_t> parse_value(const Field& field, const std::string& text);

// What values the field takes, for the message that refuses a value.
std::string value_range(const Field& field);

// What `value` means for the field, e.g. "300 bit/s" for a baud_rate of 0,
// or "out of range" for a value the program cannot use.
std::string value_meaning(const Field& field, uint16_t value);

}  // namespace patch_tool
