#include "host/terminal/key_map.h"

#include <curses.h>

#include <array>
#include <cctype>
#include <string>

#include "platform/firmware/bios_keyboard.h"

namespace host {
namespace {

namespace scan = platform::scan;

// Scan codes of the US keyboard for printable ASCII 0x20..0x7E. A shifted
// character shares its key's code ('A' and 'a' are both 0x1E).
constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

uint8_t printable_scan(char c) { return kPrintableScan[uint8_t(c) - 0x20]; }

PcKey extended(uint8_t scan_code) { return PcKey{0, scan_code}; }

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"esc", {27, scan::Esc}},        {"enter", {13, scan::Enter}},
    {"tab", {9, scan::Tab}},         {"backspace", {8, scan::Backspace}},
    {"f1", {0, scan::F1}},           {"f2", {0, scan::F2}},
    {"f3", {0, scan::F3}},           {"f4", {0, scan::F4}},
    {"f5", {0, scan::F5}},           {"f6", {0, scan::F6}},
    {"f7", {0, scan::F7}},           {"f8", {0, scan::F8}},
    {"f9", {0, scan::F9}},           {"f10", {0, scan::F10}},
    {"home", {0, scan::Home}},       {"pgup", {0, scan::PgUp}},
    {"end", {0, scan::End}},         {"pgdn", {0, scan::PgDn}},
    {"ins", {0, scan::Ins}},         {"del", {0, scan::Del}},
    {"up", {0, scan::Up}},           {"down", {0, scan::Down}},
    {"left", {0, scan::Left}},       {"right", {0, scan::Right}},
};

std::optional<PcKey> function_key(int key) {
  switch (key) {
    case KEY_ENTER: return PcKey{13, scan::Enter};
    case KEY_BACKSPACE: return PcKey{8, scan::Backspace};
    case KEY_HOME: return extended(scan::Home);
    case KEY_PPAGE: return extended(scan::PgUp);
    case KEY_END: return extended(scan::End);
    case KEY_NPAGE: return extended(scan::PgDn);
    case KEY_IC: return extended(scan::Ins);
    case KEY_DC: return extended(scan::Del);
    case KEY_UP: return extended(scan::Up);
    case KEY_DOWN: return extended(scan::Down);
    case KEY_LEFT: return extended(scan::Left);
    case KEY_RIGHT: return extended(scan::Right);
    case KEY_BTAB: return PcKey{0, scan::Tab};  // Shift-Tab
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) {
    return extended(uint8_t(scan::F1 + (key - KEY_F(1))));
  }
  return std::nullopt;
}

}  // namespace

PcKey key_for_character(uint8_t c) {
  switch (c) {
    case 8: return PcKey{8, scan::Backspace};
    case 9: return PcKey{9, scan::Tab};
    case 10: return PcKey{10, 0x24};  // Ctrl-J
    case 13: return PcKey{13, scan::Enter};
    case 27: return PcKey{27, scan::Esc};
    case 127: return PcKey{127, scan::Backspace};  // Ctrl-Backspace
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) return PcKey{c, printable_scan(char(c))};
  if (c >= 1 && c <= 26) return PcKey{c, printable_scan(char('a' + c - 1))};
  switch (c) {
    case 0: return PcKey{0, 0x03};     // Ctrl-@ (Ctrl-2)
    case 28: return PcKey{28, 0x2B};   // Ctrl-backslash
    case 29: return PcKey{29, 0x1B};   // Ctrl-]
    case 30: return PcKey{30, 0x07};   // Ctrl-^ (Ctrl-6)
    case 31: return PcKey{31, 0x0C};   // Ctrl-_ (Ctrl-minus)
    default: return PcKey{c, 0};
  }
}

std::optional<PcKey> pc_key_from_curses(int key, bool is_function_key) {
  if (is_function_key) return function_key(key);
  if (key < 0) return std::nullopt;
  // A terminal's Backspace sends DEL or BS; both are the PC's Backspace.
  if (key == 127 || key == 8) return PcKey{8, scan::Backspace};
  if (key == '\n') return PcKey{13, scan::Enter};  // Enter where ICRNL is on
  if (key < 0x80) return key_for_character(uint8_t(key));
  return std::nullopt;  // beyond ASCII: not on a US keyboard
}

std::optional<PcKey> pc_key_from_name(std::string_view name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(uint8_t(c)));
  if (lower.size() == 3 && lower[0] == 'c' && lower[1] == '-' &&
      lower[2] >= 'a' && lower[2] <= 'z') {
    return key_for_character(uint8_t(lower[2] - 'a' + 1));
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == lower) return named.key;
  }
  return std::nullopt;
}

int curses_code_of(HostKey key) {
  return key == HostKey::F11 ? KEY_F(11) : KEY_F(12);
}

// Terminals report Shift-F1..F12 as F13..F24.
int picture_key_code_of(HostKey key) {
  return key == HostKey::F11 ? KEY_F(23) : KEY_F(24);
}

}  // namespace host
