// The transfer status window over the top five rows, shared by every file
// transfer: file, block count, time left, tries left, protocol and one line
// of progress or trouble. It also owns the retry counters of a transfer and
// the keys that freeze the window or offer to abandon the transfer.
#pragma once

#include <cstdint>

struct StatusWindow {
  uint16_t frozen = 0;
  char shown_message[80] = {};  // empty: rewrite at the next message
  char shown_file[80] = {};
  int16_t shown_block = -1;
  int16_t shown_tries = -1;
  int32_t shown_bytes_left = 0;
};
extern StatusWindow status_window;

// Shared by every transfer engine. A step has failed once tries_used is not
// below try_limit; an engine gives a transfer up by setting tries_used to
// try_limit + 1.
extern uint16_t tries_used;
extern uint16_t try_limit;
extern uint16_t crc_active;

void status_open();
void status_show_mode();
// An empty file or message leaves that field as it is.
void status_update(const char* file, int16_t block, int16_t tries_left, int32_t bytes_left,
                   const char* message);
// Estimated seconds to move `bytes` at the line speed, never 0; the short
// form stops at 65,535 (18 hours) rather than start again from 0.
uint32_t transfer_seconds_long(int32_t bytes);
uint16_t transfer_seconds(int32_t bytes);
// One look at the keyboard: Ctrl-S freezes, any key thaws, the escape key
// or exhausted tries ask "Keep trying?".
// It makes the escape key the way out of the wait (see awaiting).
void status_poll();
void beep(int count);

// The window's records as at load.
void status_reset_state();
