/*
 * Changes one setting at a time on row 1 and writes settings as short texts. Five of the commands
 * hand a show function, a choice text and a choose function to run_selection, which redraws and
 * reads keys until the user leaves. A choice goes straight into the global settings, so leaving
 * keeps what was chosen and there is no way to cancel. The baud command has its own loop, because
 * its answer is a typed number that com_set_baud must accept before it is stored.
 */
#include "core/setting_commands.h"

#include <cstdio>

#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t kBell = 7, kReturn = 13;

int lower(int key) { return key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key; }

// One selection command: show the value and the choices, take keys until a
// leave key, show the value again without the prompt.
struct Selection {
  // Redrawn in place after each key, so its text should keep one width; a shorter one would shift
  // the choices and leave old characters behind them.
  void (*show)();
  const char* choices;
  // Applies a choice letter; false when the key is none.
  bool (*choose)(int key);
  bool leaves_on_escape_key;  // otherwise on the command key
  bool space_rings;
};

// A valid choice changes the setting and loops, and the redraw at the top is the only feedback.
// Other keys ring the bell and redraw too, except a space where space_rings is false.
void run_selection(const Selection& s) {
  for (;;) {
    scr_goto(1, 3);
    s.show();
    con_puts(s.choices);
    awaiting(WayOut::return_key);
    int key = lower(con_getkey());
    // Return leaves whichever of the two keys is picked here. The key from con_getkey has been
    // lowered but the setting has not, so a capital letter configured as leave key would not
    // match.
    const int leave = s.leaves_on_escape_key ? settings.escape_key : settings.command_key;
    if (key == kReturn || key == leave) break;
    if (s.choose(key)) continue;
    if (key == ' ' && !s.space_rings) continue;
    con_putc(kBell);
  }
  awaiting(WayOut::none);
  scr_goto(1, 3);
  s.show();
  scr_clear_eol();
  // Clearing to the end of the line also wipes the box's right edge, so the sides are drawn again
  // last.
  box_sides(1, 0, screen_geometry.columns - 1);
}

bool choose_parity(int key) {
  switch (key) {
    case 'n': settings.parity = 0; return true;
    case 'o': settings.parity = 1; return true;
    case 'e': settings.parity = 2; return true;
    case 'z': settings.parity = 3; return true;
    case 'm': settings.parity = 4; return true;
    default: return false;
  }
}

bool choose_transfer_mode(int key) {
  switch (key) {
    case 'a': settings.transfer_mode = 4; return true;
    case 't': settings.transfer_mode = 1; return true;
    case 'm': settings.transfer_mode = 2; return true;
    case 'x': settings.transfer_mode = 3; return true;
    case 'k': settings.transfer_mode = 5; return true;
    // C flips the checksum kind and leaves the mode alone; the letters for modes leave use_crc
    // alone in turn.
    case 'c': settings.use_crc = settings.use_crc ? 0 : 1; return true;
    default: return false;
  }
}

bool choose_linefeeds(int key) {
  if (key == 'e') settings.add_linefeeds = 1;
  else if (key == 'd') settings.add_linefeeds = 0;
  else return false;
  return true;
}

bool choose_duplex(int key) {
  if (key == 'f') settings.half_duplex = 0;
  else if (key == 'h') settings.half_duplex = 1;
  else return false;
  return true;
}

bool choose_terminal_type(int key) {
  switch (key) {
    case 'v': settings.terminal_type = 2; return true;
    case 'n': settings.terminal_type = 0; return true;
    case 'f': settings.terminal_type = 1; return true;
    case 'm': settings.terminal_type = 3; return true;
    default: return false;
  }
}

// The decimal number at the start of a text, in 16 bits.
uint16_t leading_number(const char* text) {
  // Stops at the first character that is not a digit: "1200x" gives 1200, while an empty text or
  // "x12" gives 0, which baud_command takes as leave.
  uint16_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = uint16_t(n * 10 + (*text - '0'));
  return n;
}

}  // namespace

void show_parity() {
  static const char* const kNames[] = {"No Parity  ", "Odd Parity ", "Even Parity", "Zero Parity",
                                       "Mark Parity"};
  // A value past the table is set back to 0 before it can index kNames.
  if (settings.parity > 4) {
    settings.parity = 0;
    return;
  }
  con_puts(kNames[settings.parity]);
}

void show_transfer_mode() {
  static const char* const kNames[] = {"TOVRIN", "MODEM7", "XMODEM", "ASCII ", "KERMIT"};
  const uint16_t mode = settings.transfer_mode;
  // Modes count from 1 and the table from 0, so mode 3 picks kNames[2], "XMODEM".
  con_puts(mode >= 1 && mode <= 5 ? kNames[mode - 1] : "VESK Bug: Bad file mode");
  // ASCII and Kermit show no check kind; nine blanks cover the nine characters of " - CHKSUM" left
  // by an earlier choice.
  if (mode == 4 || mode == 5) con_puts("         ");
  else con_puts(settings.use_crc ? " - CRC   " : " - CHKSUM");
}

void show_linefeeds() { con_puts(settings.add_linefeeds ? "Linefeeds  Enabled" : "Linefeeds Disabled"); }

void show_duplex() { con_puts(settings.half_duplex ? "Half Duplex" : "Full Duplex"); }

void show_terminal_type() {
  static const char* const kNames[] = {"None   ", "Filter ", "VT102  ", "Monitor"};
  con_puts("Terminal Type is ");
  if (settings.terminal_type <= 3) con_puts(kNames[settings.terminal_type]);
}

void show_baud() {
  // Codes 0 to 2 become rates here; a real rate such as 1200 passes unchanged, so converting again
  // does no harm.
  settings.baud_rate = baud_from_code(settings.baud_rate);
  char rate[16];
  std::snprintf(rate, sizeof rate, "%lu baud", static_cast<unsigned long>(settings.baud_rate));
  // Padded to 11 characters, so "300 baud" fully covers a longer "9600 baud" shown before it.
  con_printf("%-11s", rate);
}

void show_command_key(uint8_t key) {
  con_puts("Command Key is ");
  // Control keys are shown with a caret: 27 + 64 is 91, giving "^[, ". Other keys get four blanks
  // at the end instead, which keeps the total width equal.
  if (key < 32) con_printf("^%c, ", key + 64);
  const KeyName* found = nullptr;
  // The table ends at code 0, so key 0 is never found and shows as "^@, 0x00".
  for (const KeyName* k = key_names; k->code != 0; ++k) {
    if (k->code == key) {
      found = k;
      break;
    }
  }
  if (found) con_printf("%-4s", found->name);
  else con_printf("0x%02x", key);
  if (key >= 32) con_puts("    ");
}

void parity_command() {
  message_shown = 1;
  run_selection({show_parity, " selected: N)one, Z)ero, M)ark, O)dd or E)ven? ", choose_parity, true, true});
}

void transfer_mode_command() {
  message_shown = 1;
  run_selection({show_transfer_mode, ":  A)scii T)ovrin M)odem7 X)modem K)ermit  C)hksum/CRC : ",
                 choose_transfer_mode, false, false});
}

void linefeeds_command() {
  run_selection({show_linefeeds, ":  E)nable, D)isable: ", choose_linefeeds, false, false});
}

void duplex_command() { run_selection({show_duplex, ":  F)ull, H)alf: ", choose_duplex, false, false}); }

void terminal_type_command() {
  message_shown = 1;
  run_selection({show_terminal_type, ": V)t102, N)one, F)ilter, M)onitor: ", choose_terminal_type, true, false});
}

void baud_command() {
  message_shown = 1;
  settings.baud_rate = baud_from_code(settings.baud_rate);
  for (;;) {
    scr_goto(1, 3);
    scr_clear_eol();
    box_sides(1, 0, screen_geometry.columns - 1);
    scr_goto(1, 3);
    show_baud();
    ask_names("300, 1200, 2400, 9600, CR] ", input_line);
    const uint16_t rate = leading_number(input_line);
    if (rate == 0) break;
    // The rate is stored only when com_set_baud returns the rate asked for; otherwise the bell
    // rings and the question comes again with the old speed still shown.
    if (com_set_baud(rate) == rate) {
      settings.baud_rate = rate;
      break;
    }
    con_putc(kBell);
  }
  scr_goto(1, 3);
  show_baud();
  scr_clear_eol();
  box_sides(1, 0, screen_geometry.columns - 1);
}
