// The MS-DOS calls of the program (interrupt 21h). Results follow the
// program's conventions: a handle, a count or 0 for success, -1 for
// failure.
#pragma once

#include <cstdint>

[[noreturn]] void dos_exit(uint8_t code);
uint8_t dos_get_break_check();
void dos_set_break_check(uint8_t on);
char dos_switch_char();

constexpr uint8_t kDosReadOnly = 0, kDosWriteOnly = 1, kDosReadWrite = 2;
constexpr uint8_t kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2;

int dos_create(const char* name);  // normal attribute; empties an existing file
int dos_open(const char* name, uint8_t access);
int dos_close(int handle);
int dos_read(int handle, void* buffer, uint16_t count);
int dos_write(int handle, const void* buffer, uint16_t count);
int32_t dos_seek(int handle, int32_t offset, uint8_t method);
int dos_delete(const char* name);
// Within one drive; the new name may be in another directory of it.
int dos_rename(const char* old_name, const char* new_name);

// Directory search, attributes, free space, and a file's date and time.
constexpr uint8_t kAttrDirectory = 0x10;

// The disk transfer area of a directory search: DOS keeps its place in the
// first 21 bytes and describes the match in the rest.
struct SearchArea {
  uint8_t reserved[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // NAME.EXT and NUL
} __attribute__((packed));
static_assert(sizeof(SearchArea) == 43);

void dos_set_dta(SearchArea* area);
// Ordinary files only when attributes is 0. Fills the area set by dos_set_dta.
int dos_find_first(const char* pattern, uint16_t attributes);
int dos_find_next();

// The attribute byte of a file or directory; -1 when there is none.
int dos_get_attributes(const char* name);

struct DiskFree {
  uint16_t sectors_per_unit;
  uint16_t free_units;
  uint16_t bytes_per_sector;
  uint16_t total_units;
};
// drive: 0 the current drive, 1 = A. -1 for an invalid drive.
int dos_free_space(uint8_t drive, DiskFree& out);

// The packed time and date of an open file (hour * 2048 + minute * 32 +
// second / 2; (year - 1980) * 512 + month * 32 + day).
int dos_get_file_time(int handle, uint16_t& time, uint16_t& date);
int dos_set_file_time(int handle, uint16_t time, uint16_t date);
