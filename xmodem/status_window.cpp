/*
 * Keeps a framed status display on the top rows and redraws just the fields whose values differ
 * from those recorded in status_window. status_open draws the frame and labels and sets the
 * records to match the blank fields, so it has to come before the first status_update. During a
 * transfer the engines call status_update to show progress and status_poll to read the keyboard.
 * The two share tries_used and try_limit with the engines: status_poll ends a transfer by raising
 * tries_used past the limit, which stops the engines' retry loops.
 */
#include "xmodem/status_window.h"

#include <cstring>

#include "core/prompt.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "screen/screen.h"

StatusWindow status_window;
uint16_t tries_used = 0;
uint16_t try_limit = 0;
uint16_t crc_active = 0;

namespace {

constexpr uint8_t kBell = 7, kLineFeed = 10, kCtrlS = 0x13;
constexpr int kMessageRow = 1, kMessageCol = 3;
constexpr int kFileRow = 2, kFileCol = 9;
constexpr int kNumbersRow = 3, kBlockCol = 10, kTimeCol = 29, kTriesCol = 52, kModeCol = 57;
constexpr char kFiveBlanks[] = "     ";

// An emptied record differs from every real message, so the next one is drawn even if its text is
// unchanged.
void forget_message() { status_window.shown_message[0] = '\0'; }

void copy_text(char (&to)[80], const char* from) {
  std::strncpy(to, from, sizeof to - 1);
  // strncpy adds no NUL when the source fills the space, so the last byte is set here.
  to[sizeof to - 1] = '\0';
}

void write_at(int row, int col, const char* text) {
  scr_goto(row, col);
  con_puts(text);
}

// The file name, left-justified in 50 columns; a longer name is cut at the
// frame's right edge rather than wrapping over the row below.
void write_file_field(const char* file) {
  const int room = screen_geometry.columns - 1 - kFileCol;
  scr_goto(kFileRow, kFileCol);
  con_printf("%-50.*s", room, file);
}

void write_time_left(int32_t bytes_left) {
  scr_goto(kNumbersRow, kTimeCol);
  if (bytes_left <= 0) {
    con_puts(kFiveBlanks);
    return;
  }
  const uint16_t s = transfer_seconds(bytes_left);
  // The trailing blank wipes the digit left over when 100:00 becomes 99:59.
  con_printf("%2d:%02d ", s / 60, s % 60);
}

void freeze() {
  StatusWindow& w = status_window;
  w.frozen = 1;
  write_at(kNumbersRow, kTimeCol, kFiveBlanks);
  write_at(kNumbersRow, kBlockCol, kFiveBlanks);
  write_at(kNumbersRow, kTriesCol, kFiveBlanks);
  w.shown_message[0] = '\0';
  w.shown_block = -1;
  w.shown_tries = -1;
  write_at(kMessageRow, kMessageCol,
           "Status display frozen, transfer continues: type any key to restart it");
}

}  // namespace

void status_reset_state() {
  status_window = StatusWindow{};
  tries_used = 0;
  try_limit = 0;
  crc_active = 0;
}

void status_open() {
  StatusWindow& w = status_window;
  w.frozen = 0;
  scr_goto(1, 0);
  for (int i = 0; i < 4; ++i) {
    scr_clear_eol();
    con_putc(kLineFeed);
  }
  draw_box(0, 0, 4, screen_geometry.columns - 1);
  screen_repaint(5, screen_geometry.last_row);
  w.shown_message[0] = '\0';
  w.shown_file[0] = '\0';
  // Zero matches the blank time field; the -1 records below force the block and tries numbers to
  // be drawn first time.
  w.shown_bytes_left = 0;
  w.shown_block = -1;
  w.shown_tries = -1;
  // A question on the prompt line writes over the message row.
  prompt_line_overwritten = forget_message;
  write_at(kFileRow, 3, "File:");
  write_at(kNumbersRow, 3, "Block:");
  write_at(kNumbersRow, 18, "Time Left:");
  write_at(kNumbersRow, 40, "Tries Left:");
}

void status_show_mode() {
  scr_goto(kNumbersRow, kModeCol);
  switch (TransferMode(settings.transfer_mode)) {
    case TransferMode::Tovrin: con_puts(" (TOVRIN)"); break;
    case TransferMode::MODEM7: con_puts(" (BATCH) "); break;
    case TransferMode::XMODEM: con_puts(" (XMODEM) "); break;
    default: break;
  }
  // Both texts are 12 characters wide, so either one fully covers the other.
  con_puts(crc_active == 1 ? " (CRC)      " : " (checksum) ");
}

void status_update(const char* file, int16_t block, int16_t tries_left, int32_t bytes_left,
                   const char* message) {
  StatusWindow& w = status_window;
  if (file[0] != '\0' && std::strcmp(file, w.shown_file) != 0) {
    write_file_field(file);
    copy_text(w.shown_file, file);
  }
  // Exhausted tries get through a freeze, so the message of a failed transfer still appears.
  if (w.frozen == 1 && tries_used < try_limit) return;
  if (message[0] != '\0' && std::strcmp(message, w.shown_message) != 0) {
    scr_goto(kMessageRow, kMessageCol);
    con_printf("%-74s", message);
    copy_text(w.shown_message, message);
  }
  if (bytes_left != w.shown_bytes_left) {
    w.shown_bytes_left = bytes_left;
    write_time_left(bytes_left);
  }
  if (block != w.shown_block) {
    w.shown_block = block;
    scr_goto(kNumbersRow, kBlockCol);
    // A count above 32,767 arrives negative: 40,000 comes as -25,536, and the cast prints 40,000
    // again.
    con_printf("%-5u", unsigned(uint16_t(block)));
  }
  if (tries_left != w.shown_tries) {
    if (tries_left < 0) tries_left = 0;
    w.shown_tries = tries_left;
    scr_goto(kNumbersRow, kTriesCol);
    con_printf("%-5u", unsigned(tries_left));
  }
}

uint32_t transfer_seconds_long(int32_t bytes) {
  // The rate is taken unsigned: 19,200 bit/s and above do not fit a signed
  // 16-bit number.
  const uint16_t rate = baud_from_code(settings.baud_rate);
  // Ten bits on the line per character. At 1200 bit/s, 12,800 bytes outside Kermit mode give 106
  // s, plus a twentieth (5), plus a third of a second for each of 100 blocks (33): 144 s.
  const int32_t cps = rate / 10;
  const bool kermit = settings.transfer_mode == uint16_t(TransferMode::Kermit);
  uint32_t q = cps == 0 ? 0 : uint32_t(bytes / cps);
  if (kermit) q *= 3;
  else q += q / 20;
  const int32_t blocks = bytes / (kermit ? 94 : 128);
  const uint32_t s = q + uint32_t(blocks / 3);
  return s == 0 ? 1 : s;
}

uint16_t transfer_seconds(int32_t bytes) {
  const uint32_t s = transfer_seconds_long(bytes);
  return s > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(s);
}

void status_poll() {
  awaiting(WayOut::escape_key);
  StatusWindow& w = status_window;
  const int k = con_key();
  if (k == 0 && tries_used < try_limit) return;
  // The key that thaws the window is used up here, so the escape key pressed during a freeze does
  // not raise the question.
  if (w.frozen == 1) {
    w.frozen = 0;
    return;
  }
  if (k == kCtrlS) {
    freeze();
    return;
  }
  if (k == settings.escape_key || tries_used >= try_limit) {
    beep(tries_used >= try_limit ? 3 : 1);
    // Set before asking, so a refusal leaves the count past the limit, for example 11 of 10; a yes
    // grants the full number of tries again.
    tries_used = uint16_t(try_limit + 1);
    if (ask_yes_no("Keep trying?")) tries_used = 0;
  }
}

void beep(int count) {
  for (int i = 0; i < count; ++i) {
    con_putc(kBell);
    // The 250 ms wait falls between bells only, so three bells take two waits.
    if (i + 1 < count) delay_10ms(25);
  }
}
