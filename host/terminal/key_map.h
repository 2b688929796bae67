// Keys of the user's terminal, as curses reports them, turned into the keys
// of a PC keyboard: the character and scan code that the keyboard interrupt
// would have put into the BIOS type-ahead buffer (US layout). Also the key
// names of headless key scripts, and the host key that ends a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct PcKey {
  uint8_t character = 0;  // 0 for extended keys (function keys, arrows)
  uint8_t scan_code = 0;
  bool operator==(const PcKey&) const = default;
};

// The key that types `character` on a US keyboard: letters, digits,
// punctuation, space and the control codes (Ctrl-A is 1 with the scan code
// of A). Bytes 128..255 come with scan code 0, as from the Alt-keypad.
PcKey key_for_character(uint8_t character);

// A curses key (a character from wget_wch or a KEY_* code from it) as a PC
// key; nothing for keys the PC keyboard lacks.
std::optional<PcKey> pc_key_from_curses(int key, bool is_function_key);

// The names of a key script: Esc, Enter, Tab, Backspace, F1..F10, Home,
// PgUp, End, PgDn, Ins, Del, Up, Down, Left, Right, C-a..C-z (case of the
// name does not matter, the letter of C-x neither).
std::optional<PcKey> pc_key_from_name(std::string_view name);

// The key that powers the machine off, whatever the program is doing. It is
// none of the PC's keys, so the program never sees it.
enum class HostKey { F11, F12 };
int curses_code_of(HostKey key);
// Shift with the host key takes a picture of the screen.
int picture_key_code_of(HostKey key);

}  // namespace host
