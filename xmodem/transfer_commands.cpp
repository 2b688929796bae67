/*
 * Turns an answer, passed in or typed, into names and runs the sender or receiver for them.
 * Transmitting walks the answer name by name, expands each one through a directory search and
 * sends the matches, while one tally gathers the results that decide the closing report. Receiving
 * takes the first name only, either as the file to create or, in the batch modes, as the directory
 * prefix for file after file. The DOS search keeps its state in the transfer area, which therefore
 * has to be set again after each file sent.
 */
#include "xmodem/transfer_commands.h"

#include <cstring>

#include "core/command_loop.h"
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/tovrin_header.h"
#include "xmodem/transfer_paths.h"
#include "xmodem/xmodem_block.h"
#include "xmodem/xmodem_receive.h"
#include "xmodem/xmodem_send.h"

namespace {

constexpr int kAnswerSize = kInputLineLength + 1;
// Room for a prefix followed by a DOS name of up to 12 characters (8.3 form) and the terminator.
constexpr int kPathSize = kSpecificationSize + 13;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '+'; }

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The answer: the given names, or what the user types at the prompt; upper
// case, leading separators skipped. Empty when the user typed no name.
void get_answer(const char* names, const char* prompt, char* answer) {
  const char* text = names;
  if (names[0] == '\0') {
    scr_goto(1, 3);
    con_puts(prompt);
    edit_line(input_line);
    text = input_line;
  }
  while (*text && is_separator(*text)) ++text;
  int n = 0;
  for (; text[n] != '\0' && n < kAnswerSize - 1; ++n) answer[n] = to_upper(text[n]);
  answer[n] = '\0';
}

// Copies the next name of the answer into name (room for kSpecificationSize)
// and returns where the scan goes on; nullptr when no name is left. A name
// ends at a separator or at the switch character, whose switch text up to
// the next separator is no name.
const char* next_name(const char* p, char* name) {
  const char switch_char = dos_switch_char();
  for (;;) {
    while (*p && is_separator(*p)) ++p;
    if (*p != switch_char) break;
    while (*p && !is_separator(*p)) ++p;
  }
  if (*p == '\0') return nullptr;
  int n = 0;
  // With '/' as the switch character, "A.TXT/B,C.TXT" yields A.TXT; the next call starts at "/B",
  // skips it and yields C.TXT.
  while (*p && !is_separator(*p) && *p != switch_char) {
    // An overlong name is cut, but the scan still consumes all of it, so its tail is not taken for
    // another name.
    if (n < kSpecificationLength) name[n++] = *p;
    ++p;
  }
  name[n] = '\0';
  return p;
}

// Counts with next_name itself, so the total agrees with what the command loops will later see; an
// answer of switches alone counts as 0.
int count_names(const char* answer) {
  char name[kSpecificationSize];
  int count = 0;
  for (const char* p = answer; (p = next_name(p, name)) != nullptr;) ++count;
  return count;
}

bool is_single_plain_name(const char* answer) {
  return count_names(answer) == 1 && std::strpbrk(answer, "?*") == nullptr;
}

void refuse_several(const char* message) {
  scr_goto(1, 40);
  con_puts(message);
  beep(1);
}

void leave_window_on_screen() {
  restore_row = 0;
  message_shown = 1;
}

// One tally spans all names of a command: found rises before a file is tried, sent only after it
// succeeded.
struct SendTally {
  uint16_t found = 0;
  uint16_t sent = 0;
  int last_result = -1;
};

// Sends every ordinary file that matches one specification, in directory
// order, until one fails. Returns the number of matches tried.
int send_matches(const char* specification, uint16_t batch, SendTally& tally) {
  // The search returns bare file names, so the specification's drive and directory must be put
  // back in front of each one.
  char prefix[kSpecificationSize];
  path_prefix(specification, prefix);
  SearchArea area{};
  dos_set_dta(&area);
  int matches = 0;
  for (int r = dos_find_first(specification, 0); r == 0; r = dos_find_next()) {
    ++matches;
    ++tally.found;
    area.name[sizeof area.name - 1] = '\0';
    char path[kPathSize];
    std::strcpy(path, prefix);
    std::strcat(path, area.name);
    tally.last_result = xmodem_send_file(path, batch, int32_t(area.size));
    if (tally.last_result == -1) break;
    ++tally.sent;
    dos_set_dta(&area);  // the engine may have searched too
  }
  return matches;
}

// Ends the batch on the line first, then replaces the status with the final count. The last result
// alone chooses between error and success.
void finish_batch(const SendTally& tally) {
  status_update("", int16_t(tally.found), int16_t(try_limit - tries_used), 0,
                "Completing transmission");
  modem7_end_batch();
  if (tally.last_result == -1) {
    tries_used = uint16_t(try_limit + 1);
    status_update("", int16_t(tally.sent), 0, 0, "File transmission error");
  } else {
    status_update("", int16_t(tally.sent), 0, 0, "All files transmitted");
    beep(1);
  }
}

}  // namespace

void xmodem_reset_state() {
  status_reset_state();
  xmodem_block_reset_state();
  xmodem_receive_reset_state();
  tovrin_reset_state();
}

void xmodem_transmit_command(const char* names) {
  const TransferMode mode = TransferMode(settings.transfer_mode);
  const uint16_t batch = mode == TransferMode::XMODEM ? 0 : 1;
  // Set afresh for each command, because an unacknowledged header clears it for the rest of a
  // batch.
  header_wanted = mode == TransferMode::Tovrin ? 1 : 0;
  status_open();
  restore_row = 5;
  char answer[kAnswerSize];
  get_answer(names, batch ? "File(s) to send: " : "File to send: ", answer);
  if (count_names(answer) == 0) return;
  leave_window_on_screen();
  if (batch == 0 && !is_single_plain_name(answer)) {
    refuse_several("Must be only a single file");
    return;
  }

  SendTally tally;
  char specification[kSpecificationSize];
  for (const char* p = answer; (p = next_name(p, specification)) != nullptr;) {
    add_wildcard(specification);
    // A name without matches leaves this at -1, so a result from an earlier name does not carry
    // over.
    tally.last_result = -1;
    const int matches = send_matches(specification, batch, tally);
    char rest[kSpecificationSize];
    // The question is asked only if another name follows. Looking ahead into rest leaves p and
    // specification untouched for the loop and the message.
    if (matches == 0 && next_name(p, rest) != nullptr) {
      tries_used = uint16_t(try_limit + 1);
      status_update(specification, 0, int16_t(try_limit), 0, "");
      if (!ask_yes_no("no matching files, try next one?")) break;
    }
  }

  // The closing exchange is run only in a batch mode and only after at least one file got through.
  if (batch == 1 && tally.sent > 0) finish_batch(tally);
  if (tally.found == 0) {
    tries_used = uint16_t(try_limit + 1);
    status_update("", 0, 0, 0, "No matching disk files");
    beep(1);
  }
}

void xmodem_receive_command(const char* names) {
  const uint16_t batch = TransferMode(settings.transfer_mode) == TransferMode::XMODEM ? 0 : 1;
  status_open();
  restore_row = 5;
  char answer[kAnswerSize];
  get_answer(names,
             batch ? "Disk or directory to put files, or * for current: " : "File to receive: ",
             answer);
  char name[kSpecificationSize];
  if (next_name(answer, name) == nullptr) return;
  leave_window_on_screen();
  // Must come before the receiver runs, since a header's size is compared with these figures; name
  // still begins with any drive the user gave.
  measure_free_space(name);

  if (batch == 1) {
    // An existing directory "B:UP" becomes "B:UP\*.*", from which path_prefix keeps "B:UP\". A
    // plain "*" has no separator, so its prefix is empty and files go to the current directory.
    add_wildcard(name);
    char prefix[kSpecificationSize];
    path_prefix(name, prefix);
    // Each 0 means one file received; the sender's end of batch (4) and a failure (-1) both stop
    // the loop.
    while (xmodem_receive_file(prefix, 1) == 0) {
    }
    return;
  }
  if (!is_single_plain_name(answer)) {
    refuse_several("Must be a single file");
    return;
  }
  xmodem_receive_file(name, 0);
}
