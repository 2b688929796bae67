// The text download: terminal mode with every received byte also saved,
// unchanged, to a file. Received bytes collect in a 512-byte buffer; each
// full buffer is written at once between XOFF and XON, so that the host
// pauses while the disk works. It runs until the user confirms the stop or
// the disk is full.
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "screen/screen.h"
#include "text/text_shared.h"
#include "text/text_transfers.h"

namespace {

constexpr uint8_t kXon = 0x11, kXoff = 0x13;
constexpr uint16_t kBufferBytes = 512;
constexpr int kBytesPerTurn = 5;

struct Download {
  char name[kInputLineLength + 1] = {};
  int file = -1;
  uint8_t buffer[kBufferBytes] = {};
  uint16_t count = 0;
  bool disk_full = false;
  bool stop = false;
  uint32_t dropped_at_start = 0;
};

void write_buffer(Download& d) {
  if (dos_write(d.file, d.buffer, d.count) != int(d.count)) d.disk_full = true;
  d.count = 0;
}

// The host is asked to pause while the user thinks; whatever it sends
// meanwhile waits in the receive ring.
void offer_stop(Download& d) {
  send_text_byte(kXoff);
  d.stop = ask_to_stop(d.name, "Stop saving text?") == 1;
  send_text_byte(kXon);
}

void turn(Download& d) {
  awaiting(WayOut::command_key);
  take_down_message();
  const int key = terminal_poll_key();
  if (key == settings.command_key) offer_stop(d);
  else if (key != 0) terminal_key(uint8_t(key));

  for (int i = 0; i < kBytesPerTurn && modem_avail(); ++i) {
    const uint8_t c = uint8_t(modem_getc());
    show_received(c);
    d.buffer[d.count++] = c;
    if (d.count == kBufferBytes) {
      send_text_byte(kXoff);
      write_buffer(d);
      send_text_byte(kXon);
    }
  }
}

void show_end(const Download& d) {
  scr_goto(2, 0);
  con_printf("   File: %s", d.name);
  scr_clear_eol();
  scr_goto(1, 0);
  if (d.disk_full) con_puts("   Disk full, text lost");
  else if (receive_ring.dropped != d.dropped_at_start) con_puts("   Stopped saving text, some text was lost");
  else con_puts("   Stopped saving text");
  scr_clear_eol();
  draw_box(0, 0, 3, screen_geometry.columns - 1);
}

}  // namespace

void text_download() {
  Download d;
  if (!ask_text_file("File to save text in: ", d.name)) return;
  d.file = dos_create(d.name);
  if (d.file == -1) {
    show_message("Can't create file %s", d.name);
    return;
  }
  screen_repaint(0, screen_geometry.last_row);
  d.dropped_at_start = receive_ring.dropped;
  while (!d.disk_full && !d.stop) turn(d);
  if (d.count > 0) write_buffer(d);
  dos_close(d.file);
  show_end(d);
}
