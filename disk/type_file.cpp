// The type command: a text file shown line by line in the framed window,
// cut at the window's width, with pause and escape between lines.
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "disk/disk_commands.h"
#include "disk/text_area.h"
#include "machine/machine.h"

namespace {

constexpr char kTab = 9, kLineFeed = 10, kCarriageReturn = 13, kSub = 26;
constexpr int kLineBufferSize = 132;
constexpr int kTabStop = 8;

// Printable characters and tabs up to the width limit; other control
// characters are skipped. A tab's blanks stop at the limit too, so that
// they never reach the frame.
void show_line(const char* line) {
  const int width = screen_geometry.columns - 4;
  int col = 0;
  for (const char* p = line; *p != '\0' && col < width; ++p) {
    const char c = char(*p & 0x7F);
    if (c >= 0x20 && c <= 0x7E) {
      con_putc(c);
      ++col;
    } else if (c == kTab) {
      do {
        con_putc(' ');
        ++col;
      } while (col % kTabStop != 0 && col < width);
    }
  }
}

}  // namespace

int read_text_line(int file, char* buffer, int size) {
  int stored = 0;
  char c = 0;
  for (;;) {
    if (stored == size - 1) break;
    if (dos_read(file, &c, 1) != 1) {
      buffer[stored] = '\0';
      return stored > 0 ? 1 : 0;
    }
    if (c == kLineFeed) break;
    if (c == kCarriageReturn || c == kSub) continue;
    buffer[stored++] = c;
  }
  buffer[stored] = '\0';
  return 1;
}

void type_file_command() {
  if (ask_names("File to Type: ", input_line) == 0) return;
  open_text_window();
  char name[kInputLineLength + 1];
  name_of_list(input_line, 0, name, true);
  const int file = dos_open(name, kDosReadOnly);
  if (file == -1) {
    scr_goto(6, 25);
    con_printf("Can't find %s", name);
    wait_escape();
    return;
  }
  TextArea area;
  char line[kLineBufferSize];
  while (read_text_line(file, line, kLineBufferSize) == 1) {
    if (pause_check() == 1) break;
    next_area_row(area);
    show_line(line);
  }
  dos_close(file);
  wait_escape();
}
