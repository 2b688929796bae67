// The directory listing: name, size, date and time, and the time to send at
// the current speed and transfer mode for each entry; then the totals.
#include <cstring>

#include "core/dos.h"
#include "core/prompt.h"
#include "core/setting_commands.h"
#include "disk/disk_commands.h"
#include "disk/text_area.h"
#include "machine/machine.h"
#include "xmodem/status_window.h"
#include "xmodem/transfer_paths.h"

namespace {

constexpr uint16_t kFilesAndDirectories = kAttrDirectory;

struct Listing {
  uint16_t entries = 0;
  uint32_t bytes = 0;
  bool stop = false;
  TextArea area;
};

// Month fields 13 to 15 do not occur in valid dates; they show as month 0.
const char* month_name(unsigned month) {
  static const char* const kNames[] = {"Eh?", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month <= 12 ? kNames[month] : kNames[0];
}

}  // namespace

// The year is 80 plus the whole seven-bit field, so 2044 and later show as
// 144 and up rather than starting again at 80.
void show_date_time(uint16_t date, uint16_t time) {
  con_printf("%2u ", date & 0x1Fu);
  con_printf("%s ", month_name((date >> 5) & 0x0Fu));
  con_printf("%2u, ", 80u + (date >> 9));
  unsigned hour = time >> 11;
  char half = 'a';
  if (hour > 12) {
    hour -= 12;
    half = 'p';
  }
  con_printf("%02u:%02u%c", hour, (time >> 5) & 0x3Fu, half);
}

namespace {

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void show_entry(Listing& l, const SearchArea& found) {
  char name[sizeof found.name];
  const bool directory = (found.attributes & kAttrDirectory) != 0;
  for (size_t i = 0; i < sizeof name; ++i) {
    name[i] = directory ? to_upper(found.name[i]) : to_lower(found.name[i]);
  }
  name[sizeof name - 1] = '\0';
  if (directory) {
    con_printf(" %-14s <Directory>", name);
    return;
  }
  con_printf(" %-14s %7lu ", name, static_cast<unsigned long>(found.size));
  show_date_time(found.date, found.time);
  const unsigned long s = transfer_seconds_long(int32_t(found.size));
  con_printf("   %02lu:%02lu", s / 60, s % 60);
  l.bytes += found.size;
}

void list_pattern(Listing& l, const char* pattern) {
  SearchArea found{};
  dos_set_dta(&found);
  for (int r = dos_find_first(pattern, kFilesAndDirectories); r == 0 && !l.stop;
       r = dos_find_next()) {
    ++l.entries;
    next_area_row(l.area);
    show_entry(l, found);
    l.stop = pause_check() == 1;
  }
}

void show_totals(const Listing& l) {
  // Summed from the bytes, in 32 bits: a large total at a slow speed runs
  // past 18 hours.
  const unsigned long s = transfer_seconds_long(int32_t(l.bytes));
  scr_goto(2, kAreaColumn);
  con_printf("    %lu minutes %lu seconds for %u files, %lu bytes", s / 60, s % 60,
             unsigned(l.entries), static_cast<unsigned long>(l.bytes));
  con_puts(" at ");
  show_baud();
  con_putc(' ');
}

}  // namespace

void list_files_command() {
  if (ask_names("Files? [CR for all]: ", input_line) == 0) std::strcpy(input_line, "*.*");
  open_text_window();
  scr_goto(2, kAreaColumn);
  con_puts(" FILENAME          SIZE     UPDATED ON      TRANSFER TIME");

  Listing l;
  const char switch_char = dos_switch_char();
  char pattern[kSpecificationSize] = {};
  char name[kInputLineLength + 1];
  for (int i = 0; !l.stop && name_of_list(input_line, i, name, false); ++i) {
    int n = 0;
    while (name[n] != '\0' && name[n] != switch_char && n < kSpecificationLength) {
      pattern[n] = name[n];
      ++n;
    }
    pattern[n] = '\0';
    add_wildcard(pattern);
    list_pattern(l, pattern);
  }

  if (l.entries > 0) {
    show_totals(l);
  } else {
    scr_goto(9, 25);
    con_printf(" No files matching '%s' ", pattern);
  }
  wait_escape();
}
