/*
 * Passes a transfer's bytes one at a time between the caller and a DOS file, through one buffer
 * that serves either direction. Opening sets the direction and clears the buffer and both failure
 * flags; closing writes out the rest, so kermit_write_failed is final only after kermit_close.
 */
#include "kermit/kermit_file.h"

#include "core/dos.h"

char file_name[kKermitNameSize] = {};
bool kermit_read_failed = false;
bool kermit_write_failed = false;

namespace {

constexpr int kBlockBytes = 512;

int open_file = 0;  // DOS handle; 0 when none is open
bool writing = false;
uint8_t file_buffer[kBlockBytes];
int buffer_fill = 0;
int read_position = 0;

void write_buffer() {
  // A short count, as on a full disk, is a failure too. The buffer is emptied even then, so later
  // bytes still have room.
  if (writing && buffer_fill > 0 && dos_write(open_file, file_buffer, uint16_t(buffer_fill)) != buffer_fill)
    kermit_write_failed = true;
  buffer_fill = 0;
}

int opened(int handle, bool for_writing) {
  writing = for_writing;
  buffer_fill = read_position = 0;
  kermit_read_failed = kermit_write_failed = false;
  if (handle == -1) return -1;
  open_file = handle;
  return 0;
}

}  // namespace

void kermit_file_reset_state() {
  file_name[0] = '\0';
  open_file = 0;
  writing = false;
  buffer_fill = read_position = 0;
  kermit_read_failed = kermit_write_failed = false;
}

int kermit_open_for_reading() { return opened(dos_open(file_name, kDosReadOnly), false); }

int kermit_create() { return opened(dos_create(file_name), true); }

bool kermit_file_open() { return open_file != 0; }

int kermit_read_byte() {
  // Equal positions mean a fresh or used-up buffer; at end of file they stay equal, so another
  // call reads again.
  if (read_position == buffer_fill) {
    const int count = dos_read(open_file, file_buffer, kBlockBytes);
    if (count == -1) kermit_read_failed = true;
    if (count <= 0) return -1;
    buffer_fill = count;
    read_position = 0;
  }
  return file_buffer[read_position++];
}

void kermit_write_byte(uint8_t byte) {
  file_buffer[buffer_fill++] = byte;
  if (buffer_fill == kBlockBytes) write_buffer();
}

void kermit_close() {
  if (open_file == 0) return;
  write_buffer();
  dos_close(open_file);
  open_file = 0;
  buffer_fill = read_position = 0;
}
