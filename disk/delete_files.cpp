// The delete command: every ordinary file matching the answer is deleted,
// without a question; the escape key typed meanwhile stops between two
// files. An answer of several names deletes the matches of each in turn.
#include "core/dos.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "disk/disk_commands.h"
#include "machine/machine.h"
#include "xmodem/transfer_paths.h"

namespace {

constexpr uint16_t kOrdinaryFiles = 0;

struct Deletion {
  uint16_t deleted = 0;
  uint32_t bytes = 0;
  bool stop = false;
};

void delete_matches(Deletion& d, const char* pattern) {
  char path[kInputLineLength + sizeof SearchArea::name + 1];
  const int prefix_length = path_prefix(pattern, path);
  SearchArea found{};
  dos_set_dta(&found);
  for (int r = dos_find_first(pattern, kOrdinaryFiles); r == 0; r = dos_find_next()) {
    const int key = con_key();
    if (key != 0 && key == settings.escape_key) {
      d.stop = true;
      return;
    }
    int n = 0;
    for (; found.name[n] != '\0'; ++n) path[prefix_length + n] = found.name[n];
    path[prefix_length + n] = '\0';
    if (dos_delete(path) != 0) continue;
    ++d.deleted;
    d.bytes += found.size;
  }
}

}  // namespace

void delete_files_command() {
  if (ask_names("File(s) to delete: ", input_line) == 0) return;
  message_shown = 1;
  Deletion d;
  char name[kInputLineLength + 1];
  for (int i = 0; !d.stop && name_of_list(input_line, i, name, false); ++i) {
    delete_matches(d, name);
  }
  scr_goto(1, 3);
  scr_clear_eol();
  const unsigned long bytes = d.bytes;
  if (d.deleted == 1) con_printf("Deleted %s, %lu bytes", input_line, bytes);
  else if (d.deleted > 1) con_printf("Deleted %u files (%s), total of %lu bytes", d.deleted, input_line, bytes);
  else con_printf("No file(s) matching %s found", input_line);
}
