#include "xmodem/xmodem_send.h"

#include "core/dos.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "machine/machine.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/tovrin_header.h"
#include "xmodem/xmodem_block.h"

namespace {

constexpr uint16_t kStartTries = 20, kHeaderTries = 10, kFirstBlockTries = 20, kBlockTries = 10;
constexpr uint16_t kStartWait = 200;   // 2 s for the receiver's start character
constexpr uint16_t kAnswerWait = 100;  // 1 s per read while an answer is awaited
constexpr int kAnswerReads = 100;
constexpr uint16_t kEotWait = 1000;    // 10 s
constexpr int kEotSends = 5;

int16_t tries_left() { return int16_t(try_limit - tries_used); }

void give_up() { tries_used = uint16_t(try_limit + 1); }

// The receiver's start character decides the block check of this file,
// and it stays in the settings for later transfers. 0 when it came.
int wait_for_receiver(const char* path, int32_t size) {
  tries_used = 0;
  try_limit = kStartTries;
  while (tries_used < try_limit) {
    status_update(path, int16_t(block_count), tries_left(), size, "Waiting for the receiver");
    ++tries_used;
    const int r = modem_getc_timeout(kStartWait);
    if (r == kNAK || r == kWantCrc) {
      settings.use_crc = r == kWantCrc ? 1 : 0;
      crc_active = settings.use_crc;
      return 0;
    }
    status_poll();
  }
  status_update("", int16_t(block_count), 0, size, "No response from the receiver");
  beep(3);
  return -1;
}

// Reads up to 100 bytes, a second each, for ACK or NAK; everything else is
// line noise. -1 when neither came. While the first block is unanswered
// the receiver's start character counts as NAK: receivers (this program's
// own among them) answer a first block they could not take with the start
// character again, and the sender would otherwise sit out the hundred
// reads.
int wait_for_answer() {
  for (int reads = 0; reads < kAnswerReads; ++reads) {
    status_poll();
    if (tries_used >= try_limit) return -1;
    const int r = modem_getc_timeout(kAnswerWait);
    if (r == kACK || r == kNAK) return r;
    if (r == kWantCrc && block_count == 0) return kNAK;
  }
  return -1;
}

enum class DataOutcome { all_sent, user_quit, exhausted, read_error };

// Sends the file's blocks until the end of the file, or until the tries of
// one block run out and the user declines to go on.
DataOutcome send_data(int file, int32_t size, int32_t& bytes_sent) {
  status_show_mode();
  block_number = 1;
  tries_used = 0;
  try_limit = kFirstBlockTries;
  bytes_sent = 0;
  while (tries_used < try_limit) {
    const int count = dos_read(file, block_buffer, kBlockBytes);
    if (count == -1) return DataOutcome::read_error;
    if (count == 0) return DataOutcome::all_sent;
    for (int i = count; i < kBlockBytes; ++i) block_buffer[i] = kSUB;
    bytes_sent += count;

    while (tries_used < try_limit) {
      // The block is queued first and the status line drawn while it goes.
      xmodem_send_block(kSOH, block_number, block_buffer, crc_active);
      status_update("", int16_t(block_count), tries_left(), size - bytes_sent, "sending data block");
      const int r = wait_for_answer();
      if (tries_used >= try_limit) return DataOutcome::user_quit;
      if (r == kACK) {
        tries_used = 0;
        try_limit = kBlockTries;
        ++block_number;
        ++block_count;
        status_poll();
        break;
      }
      if (r == kNAK) {
        ++tries_used;
        status_poll();
        continue;
      }
      // A hundred reads without an answer: ask the user at once.
      tries_used = try_limit;
      status_poll();
      modem_purge(0);
    }
  }
  return DataOutcome::exhausted;
}

// EOT up to five times; once every block has been acknowledged a missing
// acknowledgement of EOT does not fail the file.
void send_end_of_file(int32_t size, int32_t bytes_sent) {
  for (int i = 0; i < kEotSends && tries_used < try_limit; ++i) {
    status_update("", int16_t(block_count), tries_left(), size - bytes_sent, "sending end of file");
    // An acknowledgement of the last block that came twice, or the end of
    // a refusal, is no answer to this EOT: the line is let go quiet first.
    modem_purge(two_characters_10ms());
    modem_putc(kEOT);
    if (modem_getc_timeout(kEotWait) == kACK) break;
    status_poll();
  }
  tries_used = 0;
}

}  // namespace

int xmodem_send_file(const char* path, uint16_t batch, int32_t size) {
  // The escape key aborts the transfer from its start on: the first
  // status_poll may be seconds away.
  awaiting(WayOut::escape_key);
  block_count = 0;
  const int file = dos_open(path, kDosReadOnly);
  status_update(path, 0, int16_t(try_limit), size, "");
  if (file == -1) {
    give_up();
    status_update(path, 0, 0, size, "Can't find the file");
    beep(3);
    return -1;
  }
  crc_active = settings.use_crc;
  status_show_mode();
  tries_used = 0;
  try_limit = kStartTries;

  if (batch == 1 && modem7_sender_name_phase(path, size) != 0) {
    dos_close(file);
    return -1;
  }
  if (wait_for_receiver(path, size) != 0) {
    dos_close(file);
    return -1;
  }
  tries_used = 0;
  try_limit = kHeaderTries;
  block_number = 0;
  tovrin_build_header(file, path, size);
  if (header_wanted == 1 && tovrin_send_header(path, size) != 0) {
    dos_close(file);
    return -1;
  }

  int32_t bytes_sent = 0;
  const DataOutcome outcome = send_data(file, size, bytes_sent);
  dos_close(file);
  if (outcome == DataOutcome::user_quit) return -1;
  if (outcome == DataOutcome::read_error) {
    // No EOT: the receiver must not take the part sent so far for the
    // whole file.
    give_up();
    status_update("", int16_t(block_count), 0, size - bytes_sent,
                  "Disk read error, file transfer aborted");
    beep(3);
    return -1;
  }
  if (tries_used == 0) send_end_of_file(size, bytes_sent);
  if (tries_used == 0) {
    status_update("", int16_t(block_count), int16_t(try_limit), size - bytes_sent,
                  "file transfer complete");
    beep(1);
    return 0;
  }
  give_up();
  status_update("", int16_t(block_count), 0, size - bytes_sent, "File transfer aborted");
  beep(3);
  return -1;
}
