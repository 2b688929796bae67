/*
 * Translates between what an installer types and the 16-bit words stored in the patch area. One
 * constant table drives it: a row found by field_named is handed to parse_value for text to word,
 * to value_meaning for word to text, or to value_range for a list of what is accepted. Each of
 * these three switches on the row's kind, so a new kind needs a case in all of them. The tables
 * are static, so the pointers and spans handed out stay valid.
 */
#include "tools/patch_fields.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "core/settings.h"

namespace patch_tool {
namespace {

constexpr Choice kTerminalTypes[] = {{0, "None"}, {1, "Filter"}, {2, "VT102"}, {3, "Monitor"}};
constexpr Choice kOffOn[] = {{0, "off"}, {1, "on"}};
constexpr Choice kDuplex[] = {{0, "full"}, {1, "half"}};
constexpr Choice kTransferModes[] = {
    {1, "Tovrin"}, {2, "MODEM7"}, {3, "XMODEM"}, {4, "ASCII"}, {5, "Kermit"}};
constexpr Choice kCheck[] = {{0, "checksum"}, {1, "CRC"}};
constexpr Choice kParities[] = {{0, "None"}, {1, "Odd"}, {2, "Even"}, {3, "Zero"}, {4, "Mark"}};
// Every build has two serial ports; higher numbers name no other port.
constexpr Choice kPorts[] = {{0, "COM1"}, {1, "COM2"}};

// Rows that name no choices keep the empty span, and rows that give no size keep a text_size of 0.
constexpr Field kFields[] = {
    {"command_key", patch_offset::command_key, FieldKind::key},
    {"escape_key", patch_offset::escape_key, FieldKind::key},
    {"terminal_type", patch_offset::terminal_type, FieldKind::choice, kTerminalTypes},
    {"add_linefeeds", patch_offset::add_linefeeds, FieldKind::choice, kOffOn},
    {"half_duplex", patch_offset::half_duplex, FieldKind::choice, kDuplex},
    {"so_mode", patch_offset::so_mode, FieldKind::so_mode},
    {"transfer_mode", patch_offset::transfer_mode, FieldKind::choice, kTransferModes},
    {"use_crc", patch_offset::use_crc, FieldKind::choice, kCheck},
    {"baud_rate", patch_offset::baud_rate, FieldKind::rate},
    {"parity", patch_offset::parity, FieldKind::choice, kParities},
    {"phone_file", patch_offset::phone_file, FieldKind::text, {}, 80},
    {"com_port", patch_offset::com_port, FieldKind::choice, kPorts},
};

// The speed codes, then every rate that one build or another can set.
constexpr Choice kSpeedCodes[] = {{0, "300"}, {1, "1200"}, {2, "9600"}};
constexpr uint16_t kRates[] = {110,  150,  200,  300,  600,  1200,  1800,  2000,
                               2400, 3600, 4800, 7200, 9600, 19200, 38400};

constexpr uint16_t kShiftOutModes[] = {4, 8};

// Takes the whole text as one number that fits a word, or gives nothing. "0x1B" gives 27, "12x"
// fails because conversion stops at the x, and 65536 is refused rather than cut to 0.
std::optional<uint16_t> parse_number(const std::string& text) {
  // strtoul converts nothing from an empty string yet leaves end on the NUL, which would pass for
  // a 0. It also accepts a leading minus sign and negates the result in unsigned arithmetic.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure here.
  errno = 0;
  const unsigned long number = std::strtoul(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || number > 0xFFFF) return std::nullopt;
  return uint16_t(number);
}

// Null means the value is not in the field's set, which includes any field whose set is empty.
const Choice* choice_of(const Field& field, uint16_t value) {
  for (const Choice& choice : field.choices)
    if (choice.value == value) return &choice;
  return nullptr;
}

bool is_rate(uint16_t value) {
  for (uint16_t rate : kRates)
    if (rate == value) return true;
  return false;
}

// The order of the tests matters: codes with names of their own must come before the general Ctrl
// case, or 13 would read as "Ctrl-M". Key 3 gives '@' + 3, hence "Ctrl-C". The caller has already
// limited key to 255.
std::string key_name(uint16_t key) {
  if (key == 0) return "no key (never typed)";
  if (key == 8) return "Backspace";
  if (key == 9) return "Tab";
  if (key == 13) return "Enter";
  if (key == 27) return "ESC";
  if (key < 32) return std::string("Ctrl-") + char('@' + key);
  if (key == 32) return "space";
  if (key < 127) return std::string("'") + char(key) + "'";
  if (key == 127) return "DEL";
  // Extended keys reach the program as their scan code with bit 7 set.
  const unsigned scan = key & 0x7F;
  std::string name = "extended key, scan code " + std::to_string(scan);
  // Scan codes 0x3B to 0x44 are F1 to F10: key 0xBB has scan code 0x3B, and 0x3B - 0x3A gives 1.
  if (scan >= 0x3B && scan <= 0x44) name += " (F" + std::to_string(scan - 0x3A) + ")";
  return name;
}

}  // namespace

std::span<const Field> patch_fields() { return kFields; }

// The match is exact, including case, unlike the value names in parse_value. An unknown name gives
// null.
const Field* field_named(const std::string& name) {
  for (const Field& field : kFields)
    if (name == field.name) return &field;
  return nullptr;
}

// A choice is tried by name first and then as a number, so "odd" and "1" both store 1 for parity.
// Other kinds take numbers only.
std::optional<uint16_t> parse_value(const Field& field, const std::string& text) {
  if (field.kind == FieldKind::choice) {
    for (const Choice& choice : field.choices)
      if (strcasecmp(text.c_str(), choice.meaning) == 0) return choice.value;
  }
  const std::optional<uint16_t> number = parse_number(text);
  if (!number) return std::nullopt;
  switch (field.kind) {
    case FieldKind::key:
      // 0 is refused here, although value_meaning can still describe a 0 that it is given.
      return *number >= 1 && *number <= 255 ? number : std::nullopt;
    case FieldKind::choice:
      return choice_of(field, *number) ? number : std::nullopt;
    case FieldKind::rate:
      // Codes and rates share one word without clashing, since the lowest rate is 110. The number
      // is stored as typed: "300" stays 300 and is not turned into code 0.
      return *number <= 2 || is_rate(*number) ? number : std::nullopt;
    case FieldKind::so_mode:
      return number;
    case FieldKind::text:
      // Text does not fit in a word, so a text field takes nothing through this function.
      return std::nullopt;
  }
  return std::nullopt;
}

std::string value_range(const Field& field) {
  switch (field.kind) {
    case FieldKind::key:
      return "a key code from 1 to 255";
    case FieldKind::choice: {
      std::string range;
      for (const Choice& choice : field.choices) {
        if (!range.empty()) range += ", ";
        range += std::to_string(choice.value) + " " + choice.meaning;
      }
      return range;
    }
    case FieldKind::rate: {
      std::string range = "a speed code (";
      for (const Choice& code : kSpeedCodes) {
        // The comma is left out after code 2, the last one, which gives "0 = 300, 1 = 1200, 2 =
        // 9600".
        range += std::to_string(code.value) + " = " + code.meaning + (code.value < 2 ? ", " : "");
      }
      range += ") or a rate:";
      for (uint16_t rate : kRates) range += " " + std::to_string(rate);
      return range;
    }
    case FieldKind::so_mode:
      return "a number from 0 to 65535 (4 or 8: shift-out handling on)";
    case FieldKind::text:
      // One byte is kept for the closing NUL, so 80 bytes hold 79 characters.
      return "at most " + std::to_string(field.text_size - 1) + " characters";
  }
  return "";
}

// Also describes words that parse_value would refuse, such as a rate of 5000.
std::string value_meaning(const Field& field, uint16_t value) {
  switch (field.kind) {
    case FieldKind::key:
      return value <= 255 ? key_name(value) : "out of range";
    case FieldKind::choice: {
      const Choice* choice = choice_of(field, value);
      return choice ? choice->meaning : "out of range";
    }
    case FieldKind::rate:
      // The code is used directly as an index, so kSpeedCodes must stay in code order without
      // gaps.
      if (value <= 2) return std::string(kSpeedCodes[value].meaning) + " bit/s";
      return std::to_string(value) + (is_rate(value) ? " bit/s" : " bit/s, a rate no build can set");
    case FieldKind::so_mode:
      for (uint16_t mode : kShiftOutModes) {
        if (value == mode) return std::string("modem command before shift-out (SO ") +
                                  (mode == 4 ? "U" : "T") + " 1)";
      }
      return "none";
    case FieldKind::text:
      return "";
  }
  return "";
}

}  // namespace patch_tool
