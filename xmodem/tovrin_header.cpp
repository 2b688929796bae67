/*
 * Carries a file's size, date and name in one block ahead of its data, and lets the receiver
 * refuse a file the disk cannot hold. Both directions use the shared block_buffer, so the sender
 * must send the header before the first data read overwrites it. Both phases set crc_active to 0
 * for the header and restore it from the settings before data follow. Free space must be measured
 * before a header arrives: with free_units at 0, every non-empty file is refused.
 */
#include "xmodem/tovrin_header.h"

#include <cstring>

#include "core/settings.h"
#include "machine/machine.h"
#include "core/dos.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/xmodem_block.h"
#include "xmodem/xmodem_receive.h"

uint16_t unit_bytes = 1024;
uint16_t free_units = 0;

namespace {

constexpr int kSizeAt = 0, kTimeAt = 4, kDateAt = 6, kNameAt = 8, kFormatAt = 24, kCheckAt = 39;
constexpr int kNameRoom = 16;
constexpr uint8_t kHeaderFormat = 3;
constexpr int kHeaderSends = 3;
constexpr uint16_t kHeaderAnswerWait = 700;  // 7 s
constexpr uint16_t kByteWait = 100;

void put16(int at, uint16_t value) {
  block_buffer[at] = uint8_t(value);
  block_buffer[at + 1] = uint8_t(value >> 8);
}

uint16_t get16(int at) { return uint16_t(block_buffer[at] | (block_buffer[at + 1] << 8)); }

uint32_t get32(int at) { return uint32_t(get16(at)) | (uint32_t(get16(at + 2)) << 16); }

}  // namespace

void tovrin_reset_state() {
  unit_bytes = 1024;
  free_units = 0;
}

void tovrin_build_header(int file, const char* path, int32_t size) {
  std::memset(block_buffer, 0, kBlockBytes);
  block_buffer[kFormatAt] = kHeaderFormat;
  // Low word first: a size of 70000 (0x11170) is stored as 0x1170, then 0x0001, which get32 joins
  // again.
  put16(kSizeAt, uint16_t(uint32_t(size)));
  put16(kSizeAt + 2, uint16_t(uint32_t(size) >> 16));
  uint16_t time = 0, date = 0;
  dos_get_file_time(file, time, date);
  put16(kTimeAt, time);
  put16(kDateAt, date);
  const char* name = file_name_part(path);
  // Copies at most 15 characters; the sixteenth byte stays zero from the memset, so a long name is
  // still terminated.
  std::strncpy(reinterpret_cast<char*>(block_buffer + kNameAt), name, kNameRoom - 1);
  block_buffer[kCheckAt] = uint8_t(settings.use_crc);
}

int tovrin_send_header(const char* path, int32_t size) {
  crc_active = 0;
  // Nothing in this loop raises tries_used itself; attempts alone bounds the sends when no ACK
  // comes.
  for (int attempts = 0; attempts < kHeaderSends && tries_used < try_limit;) {
    header_wanted = 0;
    status_update(path, int16_t(block_count), int16_t(try_limit - attempts), size,
                  "sending file statistics");
    ++attempts;
    xmodem_send_block(kSYN, block_number, block_buffer, 0);
    if (modem_getc_timeout(kHeaderAnswerWait) == kACK) {
      header_wanted = 1;
      break;
    }
    status_poll();
  }
  crc_active = settings.use_crc;
  // A header nobody acknowledged leaves header_wanted at 0: the rest of the
  // batch goes without one.
  return tries_used >= try_limit ? -1 : 0;
}

int tovrin_receive_header() {
  const int n = modem_getc_timeout(kByteWait);
  const int c = modem_getc_timeout(kByteWait);
  crc_active = 0;
  // A size that does not fit a signed count is no size this receiver can
  // honour: the header counts as damaged, and the data come padded.
  if (n == 0 && c == 0xFF && xmodem_receive_body() == 0 && int32_t(get32(kSizeAt)) >= 0) {
    reply = kACK;
    tries_used = 0;
    bytes_left = int32_t(get32(kSizeAt));
    // Rounds up to whole units: 1025 bytes in 1024-byte units give 2048 / 1024 = 2. The 64-bit sum
    // cannot overflow for sizes near the signed 32-bit limit.
    const int64_t needed = (int64_t(bytes_left) + unit_bytes - 1) / unit_bytes;
    if (needed > free_units) {
      status_update("", 0, 0, bytes_left, "Not enough disk space for this file");
      tries_used = uint16_t(try_limit + 1);
      return -1;
    }
    received_file_time = get16(kTimeAt);
    received_file_date = get16(kDateAt);
    header_received = 1;
  }
  crc_active = settings.use_crc;
  return 0;
}

void measure_free_space(const char* name) {
  unit_bytes = 1024;
  uint8_t drive = 0;
  if (name[0] != '\0' && name[1] == ':') {
    char letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    // DOS numbers drives from 1, so "b:" gives 2; 0 stands for the current drive.
    drive = uint8_t(letter - 'A' + 1);
  }
  DiskFree space{};
  if (dos_free_space(drive, space) != 0) return;
  if (space.sectors_per_unit == 0 || space.bytes_per_sector == 0) return;
  unit_bytes = uint16_t(space.sectors_per_unit * space.bytes_per_sector);
  free_units = space.free_units;
}
