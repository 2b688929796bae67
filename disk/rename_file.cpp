// The rename command: one file, old and new name in one answer or in two.
// Both names go to DOS as typed; DOS refuses a new name that exists, a
// missing file and a move to another drive.
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "disk/disk_commands.h"
#include "machine/machine.h"

void rename_file_command() {
  const int names = ask_names("File to rename, and new name: ", input_line);
  if (names == 0) return;
  message_shown = 1;
  const int right = screen_geometry.columns - 1;
  char old_name[kInputLineLength + 1], new_name[kInputLineLength + 1];
  name_of_list(input_line, 0, old_name, false);
  if (names == 1) {
    scr_goto(1, 3);
    scr_clear_eol();
    box_sides(1, 0, right);
    scr_goto(1, 3);
    con_printf("Rename %s to: ", old_name);
    if (ask_names("", input_line) == 0) {
      message_shown = 0;
      return;
    }
    name_of_list(input_line, 0, new_name, false);
  } else {
    name_of_list(input_line, 1, new_name, false);
  }
  scr_goto(1, 3);
  scr_clear_eol();
  if (dos_rename(old_name, new_name) != 0) con_printf("Cannot rename %s to %s\a", old_name, new_name);
  else con_printf("%s now named %s", old_name, new_name);
  box_sides(1, 0, right);
}
