// The MS-DOS calls of the program (interrupt 21h). Results follow the
// program's conventions: a handle or a count for success, -1 for failure.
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
