// The disk commands of the menu: the directory listing with transfer-time
// estimates (Y), type (W), delete (K) and rename (U).
#pragma once

#include <cstdint>

void list_files_command();
void type_file_command();
void delete_files_command();
void rename_file_command();

// A directory entry's packed date and time as the listing shows them, at
// the cursor: " 1 Jan 80, 12:05a".
void show_date_time(uint16_t date, uint16_t time);

// Reads one line of a text file into buffer: at most size - 1 bytes, up to a
// line feed (not stored) or the end of the file; carriage returns and SUB
// bytes are dropped. 1 when a line came (a last line without a line feed
// included), 0 at the end of the file with nothing read.
int read_text_line(int file, char* buffer, int size);
