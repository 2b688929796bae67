// The text upload: a file sent one character at a time as if typed, paced by
// the host's echo. Every echoed character shortens the next wait by 10 ms,
// every wait that runs out lengthens it; a carriage return waits for the
// line to fall quiet. A line feed alone (a Unix file's line end) ends its
// line as a carriage return does. XOFF from the host holds the upload until
// the next byte; the command key offers to stop, a digit caps the
// per-character wait.
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "screen/screen.h"
#include "text/text_shared.h"
#include "text/text_transfers.h"

namespace {

constexpr uint8_t kBell = 7, kTab = 9, kLineFeed = 10, kCarriageReturn = 13, kXoff = 0x13,
                  kCtrlZ = 0x1A, kHighCarriageReturn = 0x8D;
constexpr int16_t kLineWaitMin = 2, kLineWaitMax = 25;

struct Upload {
  char name[kInputLineLength + 1] = {};
  int file = -1;
  uint16_t column = 0;
  int16_t char_wait = 10;
  int16_t char_wait_max = 10;
  int16_t line_wait = 20;
  bool stop = false;
  // Whether the last character read was a carriage return, and a line feed
  // read but not yet sent (see next_character).
  bool after_carriage_return = false;
  bool linefeed_due = false;
};

int16_t clamp(int16_t value, int16_t low, int16_t high) {
  return value < low ? low : value > high ? high : value;
}

// The next character of the file; 0 when no text is left (the end of the
// file, a read error, Ctrl-Z or NUL).
uint8_t read_character(const Upload& u) {
  uint8_t c = 0;
  if (dos_read(u.file, &c, 1) != 1) return 0;
  if (settings.parity != uint16_t(ParityMode::None)) c &= 0x7F;
  return c == kCtrlZ ? 0 : c;
}

bool is_carriage_return(uint8_t c) { return c == kCarriageReturn || c == kHighCarriageReturn; }

// The next character to send, 0 at the end of the text. A line feed that
// does not follow a carriage return (a Unix file's line end) ends the line
// as a carriage return would, so that such a file goes out as its CR LF
// twin does: the carriage return comes first, then the line feed itself,
// which the cycle drops or sends as it drops or sends every line feed.
uint8_t next_character(Upload& u) {
  if (u.linefeed_due) {
    u.linefeed_due = false;
    u.after_carriage_return = false;
    return kLineFeed;
  }
  uint8_t c = read_character(u);
  if (c == kLineFeed && !u.after_carriage_return) {
    u.linefeed_due = true;
    c = kCarriageReturn;
  }
  u.after_carriage_return = is_carriage_return(c);
  return c;
}

// A received byte, after an XOFF has been waited out.
void show_echo(int r) {
  if ((r & 0x7F) == kXoff) r = wait_after_xoff();
  show_received(uint8_t(r));
}

void await_line_quiet(Upload& u) {
  for (;;) {
    const int r = wait_received(u.line_wait);
    if (r != -1) {
      show_echo(r);
      --u.line_wait;
    } else {
      ++u.line_wait;
      ++u.char_wait;
    }
    u.line_wait = clamp(u.line_wait, kLineWaitMin, kLineWaitMax);
    if (r == -1) return;
  }
}

void await_echo(Upload& u) {
  const int r = wait_received(u.char_wait);
  if (r != -1) {
    show_echo(r);
    --u.char_wait;
  } else {
    ++u.char_wait;
    const int late = wait_received(u.char_wait);
    if (late != -1) show_received(uint8_t(late));
  }
  u.char_wait = clamp(u.char_wait, 1, u.char_wait_max);
}

void read_keyboard(Upload& u) {
  awaiting(WayOut::command_key);
  const int k = con_key();
  if (k == 0) return;
  if (k == settings.command_key) u.stop = ask_to_stop(u.name, "Stop sending text?") == 1;
  else if (k >= '1' && k <= '9') u.char_wait_max = int16_t(k - '0');
  else if (k == '0') u.char_wait_max = 10;
}

// One character of the file: sent, its echo awaited, the keyboard read.
// false when the upload is over.
bool character_cycle(Upload& u) {
  const uint8_t c = next_character(u);
  if (c == 0 || u.stop) return false;
  const bool carriage_return = is_carriage_return(c);
  if (carriage_return && u.column == 0) send_text_byte(' ');
  if (c == kLineFeed && !settings.add_linefeeds) return true;
  send_text_byte(c);
  // A line ends with every carriage return, echoed or not, so that an empty
  // line goes as a space in half duplex too.
  if (carriage_return) u.column = 0;
  else if (c >= 0x20 || c == kTab) ++u.column;

  if (settings.half_duplex) {
    show_received(c);
  } else if (c == kTab) {
    for (int r; (r = wait_received(u.char_wait)) != -1;) show_received(uint8_t(r));
  } else if (carriage_return) {
    await_line_quiet(u);
  } else {
    await_echo(u);
  }
  while (modem_avail()) show_received(uint8_t(modem_getc()));
  read_keyboard(u);
  return true;
}

void show_end(const Upload& u) {
  scr_goto(1, 0);
  con_puts(u.stop ? "   Aborted" : "   Complete");
  scr_clear_eol();
  scr_goto(2, 0);
  con_printf("   Text File: %s", u.name);
  scr_clear_eol();
  draw_box(0, 0, 3, screen_geometry.columns - 1);
  con_putc(kBell);
}

}  // namespace

void text_upload() {
  Upload u;
  if (!ask_text_file("Text file to send: ", u.name)) return;
  u.file = dos_open(u.name, kDosReadOnly);
  if (u.file == -1) {
    show_message("Can't find %s", u.name);
    return;
  }
  screen_repaint(0, screen_geometry.last_row);
  while (character_cycle(u)) {
  }
  dos_close(u.file);
  show_end(u);
}
