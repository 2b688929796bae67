#include "disk/text_area.h"

#include "core/command_loop.h"
#include "core/prompt.h"
#include "machine/machine.h"

void open_text_window() {
  if (restore_row < kWindowBottom) restore_row = kWindowBottom;
  open_box(kWindowBottom);
}

// The area scrolls only when an entry needs the room, so that the newest 13
// entries are always in view and the bottom row is never left empty.
void next_area_row(TextArea& area) {
  if (area.row > kAreaBottom) {
    area.row = kAreaBottom;
    scroll_box(kAreaTop, kAreaBottom);
  }
  scr_goto(area.row++, kAreaColumn);
}
