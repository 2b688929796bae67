#include "xmodem/xmodem_receive.h"

#include <cstring>

#include "core/dos.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/tovrin_header.h"
#include "xmodem/xmodem_block.h"

char receive_file_name[kFileNameLength + 1] = {};
uint8_t reply = 0;
int16_t last_received = -1;
uint16_t header_received = 0;
int32_t bytes_left = 0;
uint16_t received_file_time = 0, received_file_date = 0;

namespace {

constexpr uint16_t kStartTries = 20, kBlockTries = 10;
constexpr uint16_t kBlockWait = 200;  // 2 s for the first byte of a block
constexpr uint16_t kByteWait = 100;   // 1 s
constexpr uint16_t kGapQuiet = 1;     // 10 ms: the rest of a stray burst
constexpr uint16_t kLineQuiet = 100;  // 1 s of silence after a failed cycle

int16_t tries_left() { return int16_t(try_limit - tries_used); }

void show(int16_t tries, int32_t bytes, const char* message) {
  status_update("", int16_t(block_count), tries, bytes, message);
}

uint8_t start_character() { return settings.use_crc == 1 ? kWantCrc : kNAK; }

enum class BlockResult { next_cycle, disk_full };

// Writes the accepted block: all of it, or with a header no more than the
// announced size. Fewer bytes written than asked is a full disk.
BlockResult write_block(int file) {
  int32_t count = kBlockBytes;
  if (header_received == 1) {
    count = bytes_left < count ? bytes_left : count;
    if (count < 0) count = 0;
    bytes_left -= count;
  }
  if (count > 0 && dos_write(file, block_buffer, uint16_t(count)) != count) {
    tries_used = try_limit;
    show(0, bytes_left, "Disk full");
    return BlockResult::disk_full;
  }
  return BlockResult::next_cycle;
}

// A data block after its SOH: number, complement, data and check.
BlockResult receive_data_block(int file) {
  const int n = modem_getc_timeout(kByteWait);
  const int c = modem_getc_timeout(kByteWait);
  if (n + c != 255) {
    show(tries_left(), bytes_left, "header error");
    return BlockResult::next_cycle;
  }
  if (xmodem_receive_body() != 0) {
    show(tries_left(), bytes_left, crc_active == 1 ? "CRC error" : "checksum error");
    return BlockResult::next_cycle;
  }
  if (n == ((block_number + 1) & 0xFF)) {
    tries_used = 0;
    try_limit = kBlockTries;
    reply = kACK;
    ++block_count;
    ++block_number;
    return write_block(file);
  }
  if (n == (block_number & 0xFF)) {
    show(tries_left(), bytes_left, "duplicate block");
    tries_used = 0;
    try_limit = kBlockTries;
    reply = kACK;
    return BlockResult::next_cycle;
  }
  // Out of sequence: a failed cycle; the sender hears NAK.
  if (header_received == 1) show(int16_t(try_limit), bytes_left, "block sync error");
  return BlockResult::next_cycle;
}

// The cycles until EOT or until the tries run out (or the disk does).
void receive_cycles(int file) {
  while (last_received != kEOT && tries_used < try_limit) {
    // The answer first: the sender waits for it, the status line can be
    // drawn while it is on the wire.
    const int16_t tries_shown = tries_left();
    ++tries_used;
    modem_putc(reply);
    show(tries_shown, bytes_left, "awaiting data block");
    if (block_number == 0) status_show_mode();
    reply = block_number == 0 && settings.use_crc == 1 ? kWantCrc : kNAK;
    last_received = int16_t(modem_getc_timeout(kBlockWait));

    if (last_received == kSYN && block_number == 0) {
      if (tovrin_receive_header() != 0) return;
      modem_purge(kGapQuiet);
    } else if (last_received == kSOH) {
      if (receive_data_block(file) == BlockResult::disk_full) return;
    } else if (last_received != kEOT) {
      modem_purge(kGapQuiet);
    }

    if (bytes_left != 0 && last_received == kEOT) {
      show(tries_left(), 0, "Early End of File, Ignored");
      last_received = 0;
    }
    status_poll();
    if (tries_used != 0) modem_purge(kLineQuiet);
  }
}

}  // namespace

void xmodem_receive_reset_state() {
  receive_file_name[0] = '\0';
  reply = 0;
  last_received = -1;
  header_received = 0;
  bytes_left = 0;
  received_file_time = received_file_date = 0;
}

int xmodem_receive_file(const char* name, uint16_t batch) {
  // The escape key aborts the transfer from its start on: the first
  // status_poll may be seconds away.
  awaiting(WayOut::escape_key);
  bytes_left = 0;
  std::strncpy(receive_file_name, name, kFileNameLength);
  receive_file_name[kFileNameLength] = '\0';
  block_count = 0;
  modem_purge(0);
  tries_used = 0;
  try_limit = kStartTries;
  status_show_mode();

  if (batch == 1) {
    const int r = modem7_receiver_name_phase(receive_file_name);
    if (r != 0) return r;
  }

  const int file = dos_create(receive_file_name);
  status_update(receive_file_name, int16_t(block_count), int16_t(try_limit), bytes_left, "");
  if (file == -1) {
    tries_used = uint16_t(try_limit + 1);
    show(0, bytes_left, "Can't create disk file");
    beep(3);
    return -1;
  }

  try_limit = kStartTries;
  header_received = 0;
  tries_used = 0;
  block_count = 0;
  block_number = 0;
  crc_active = settings.use_crc;
  reply = start_character();
  last_received = -1;
  receive_cycles(file);

  if (header_received == 1) dos_set_file_time(file, received_file_time, received_file_date);
  dos_close(file);
  if (last_received == kEOT && tries_used < try_limit) {
    modem_putc(kACK);
    show(tries_left(), 0, "Transfer complete");
    beep(1);
    return 0;
  }
  beep(3);
  return -1;
}
