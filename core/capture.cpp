#include "core/capture.h"

#include <cstring>

#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"

bool capture_on = false;
char capture_name[81] = {};

namespace {

constexpr uint8_t kXoff = 19, kXon = 17, kBell = 7;
constexpr uint16_t kLowRoom = 80;     // XOFF when less room than this remains
constexpr uint16_t kLastRoom = 2;     // flush when less room than this remains
constexpr uint16_t kIdleFlushCount = 80;
constexpr int32_t kIdleFlushMs = 1000;

int capture_handle = -1;
uint8_t* capture_buffer = nullptr;
uint16_t capture_size = 0;
uint16_t capture_count = 0;
uint16_t xoff_sent = 0;

bool ends_name(char c, char switch_char) {
  return c == '\0' || c == ' ' || c == '\t' || c == ',' || c == '+' || c == switch_char;
}

// Writes the buffer out; true when every byte reached the file. A write of
// nothing is skipped, since DOS takes a write of 0 bytes as "cut the file
// here".
bool capture_flush() {
  const uint16_t waiting = capture_count;
  const int written = waiting == 0 ? 0 : dos_write(capture_handle, capture_buffer, waiting);
  if (xoff_sent) {
    modem_putc(apply_parity(kXon, settings.parity));
    xoff_sent = 0;
  }
  capture_count = 0;
  return written == int(waiting);
}

}  // namespace

void capture_init(uint8_t* buffer, uint16_t size) {
  capture_on = false;
  capture_name[0] = '\0';
  capture_handle = -1;
  capture_buffer = buffer;
  capture_size = size;
  capture_count = 0;
  xoff_sent = 0;
}

void capture_start() {
  if (capture_on) {
    message_shown = 1;
    con_printf("Already collecting text in file %s!", capture_name);
    return;
  }
  if (ask_names("File to put text in: ", input_line) == 0) return;
  message_shown = 1;
  scr_goto(1, 3);
  scr_clear_eol();

  // The plus sign is a separator to ask_names, so look for it in the entry
  // as typed; the name itself is the first one of the normalised line.
  const char* typed = ask_names_entry();
  while (*typed == ' ') ++typed;
  const bool append = *typed == '+';
  const char* p = input_line;
  const char switch_char = dos_switch_char();
  size_t n = 0;
  for (; !ends_name(p[n], switch_char) && n < sizeof capture_name - 1; ++n) {
    char c = p[n];
    capture_name[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  capture_name[n] = '\0';

  capture_handle = -1;
  if (append) {
    capture_handle = dos_open(capture_name, kDosWriteOnly);
    if (capture_handle != -1) dos_seek(capture_handle, 0, kSeekEnd);
  }
  if (capture_handle == -1) capture_handle = dos_create(capture_name);
  if (capture_handle == -1) {
    con_printf("Can't create %s", capture_name);
  } else {
    con_printf("Now saving text in %s", capture_name);
    capture_on = true;
    capture_count = 0;
    xoff_sent = 0;
  }
  box_sides(1, 0, screen_geometry.columns - 1);
}

void capture_stop() {
  message_shown = 1;
  if (!capture_on) {
    con_puts("Not collecting text!");
    return;
  }
  const bool all_written = capture_flush();
  dos_close(capture_handle);
  capture_on = false;
  if (all_written) con_puts("Text collection stopped");
  else con_printf("Disk full collecting text in %s!%c", capture_name, kBell);
}

void capture_byte(uint8_t c) {
  if (capture_count == capture_size) return;
  capture_buffer[capture_count++] = c;
  if (capture_size - capture_count < kLowRoom && xoff_sent == 0) {
    modem_putc(apply_parity(kXoff, settings.parity));
    xoff_sent = 1;
  }
}

void capture_check() {
  if (!capture_on) return;
  const bool nearly_full = capture_size - capture_count < kLastRoom;
  if (!nearly_full) {
    if (capture_count <= kIdleFlushCount) return;
    if (ticker_get(rx_idle_ticker) <= kIdleFlushMs) return;
  }
  // A short write means the disk is full: say so at once rather than drop
  // the rest of the buffer quietly and find out at the next write.
  if (!capture_flush()) {
    show_message("Disk full collecting text in %s!%c", capture_name, kBell);
    dos_close(capture_handle);
    capture_on = false;
  }
}
