#include "xmodem/modem7_names.h"

#include <cstring>

#include "core/dos.h"
#include "machine/machine.h"
#include "xmodem/status_window.h"
#include "xmodem/transfer_paths.h"
#include "xmodem/xmodem_block.h"
#include "xmodem/xmodem_receive.h"

namespace {

constexpr uint16_t kNameTries = 20;
constexpr uint16_t kCharWait = 100;   // 1 s
constexpr uint16_t kFirstWait = 200;  // 2 s for the sender's ACK
constexpr int kMaxNameBytes = 12;     // 11 characters and SUB
// After an EOT where a name should start: NAKs that a sender still at work
// answers, each given a sender's one-second wait and a margin; a burst
// longer than any sender's without a pause is a host talking.
constexpr int kEndProbes = 2;
constexpr uint16_t kEndProbeWait = 150;  // 1.5 s
constexpr int kStrayBytes = 512;
// A pause in a sender's bytes: two ticks of the slowest timer (55 ms), so
// that at least one whole tick passes whenever the wait starts.
constexpr uint16_t kPause = 12;

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A received character as it may stand in a file name: separators, the
// switch character, the drive colon, the dot (no ".." from a name part)
// and control codes become "$".
char clean(char c) {
  c = char(c & 0x7F);
  if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '.' ||
      c == dos_switch_char())
    return '$';
  return to_upper(c);
}

int16_t tries_left() { return int16_t(try_limit - tries_used); }

}  // namespace

const char* file_name_part(const char* path) {
  const char* start = path;
  for (const char* p = path; *p; ++p)
    if (*p == ':' || is_directory_separator(*p)) start = p + 1;
  return start;
}

void modem7_name_form(const char* name, char* out) {
  std::memset(out, ' ', kModem7FormLength);
  const char* p = name;
  for (int j = 0; j < kModem7FormLength; ++j) {
    if (*p == '\0') continue;
    if (*p == '.') {
      ++p;
      j = 7;  // the extension goes on at position 8
      continue;
    }
    out[j] = to_upper(*p++);
  }
}

void modem7_name_parse(const char* form, char* out) {
  int n = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = clean(form[i]);
    if (c != ' ') out[n++] = c;
  }
  out[n++] = '.';
  for (int i = 8; i < kModem7FormLength; ++i) {
    const char c = clean(form[i]);
    if (c == ' ') break;
    out[n++] = c;
  }
  out[n] = '\0';
  if (is_device_name(out)) out[0] = '$';
}

int modem7_send_name(const char* name) {
  char form[kModem7FormLength];
  modem7_name_form(name, form);
  for (;;) {
    const int r = modem_getc_timeout(kCharWait);
    if (r == -1) return -1;
    if (r == kNAK) break;
  }
  modem_putc(kACK);
  unsigned sum = 0;
  for (char c : form) {
    sum += uint8_t(c);
    modem_putc(uint8_t(c));
    if (modem_getc_timeout(kCharWait) != kACK) {
      modem_putc(kBadName);
      return -1;
    }
  }
  modem_putc(kSUB);
  sum += kSUB;
  if (modem_getc_timeout(kCharWait) == int(sum & 0xFF)) {
    modem_putc(kACK);
    return 0;
  }
  modem_putc(kBadName);
  return -1;
}

int modem7_receive_name(char* out) {
  modem_putc(kNAK);
  const int first = modem_getc_timeout(kFirstWait);
  if (first != kACK) return first;
  char form[kModem7FormLength];
  std::memset(form, ' ', sizeof form);
  unsigned sum = 0;
  for (int i = 0; i < kMaxNameBytes; ++i) {
    const int b = modem_getc_timeout(kCharWait);
    if (b == -1 || b == kBadName) return -1;
    sum += unsigned(b);
    if (i == 0 && (b == kSOH || b == kEOT)) return b;
    if (b == kSUB) {
      modem_putc(uint8_t(sum));
      if (modem_getc_timeout(kCharWait) != kACK) return -1;
      modem7_name_parse(form, out);
      return 0;
    }
    if (i < kModem7FormLength) form[i] = char(b);  // a twelfth has no place
    modem_putc(kACK);
  }
  return -1;
}

void modem7_end_batch() {
  int r;
  do {
    r = modem_getc_timeout(kCharWait);
  } while (r != -1 && r != kNAK);
  if (r == kNAK) {
    modem_putc(kACK);
    modem_putc(kEOT);
  }
  modem_putc(kEOT);
}

namespace {

// EOT where a name should start ends the batch; but one flipped bit makes
// EOT of the ACK in front of a name (0x06), noise can make one of a name
// character or put one in front, and a sender that took its name as passed
// while the receiver did not is sending blocks, any byte of which may be
// read where a name starts. A sender that has finished says its end again
// at once and goes quiet, or answers a NAK with it, or says nothing more.
// One still at work answers a NAK sent once the line is quiet: in the
// middle of a name with "u" or ACK (or, back to waiting for NAK, with ACK
// to the next one), in the data with a block.
bool sender_has_finished() {
  int r = modem_getc_timeout(kPause);
  if (r == kEOT) {
    r = modem_getc_timeout(kPause);
    if (r == -1) return true;  // its end said twice, and nothing after
  }
  for (int probe = 0; probe < kEndProbes; ++probe) {
    for (int strays = 0; r != -1; ++strays) {
      if (strays == kStrayBytes) return true;
      r = modem_getc_timeout(kPause);
    }
    modem_putc(kNAK);
    r = modem_getc_timeout(kEndProbeWait);
    if (r == kEOT) return true;
    if (r == kACK || r == kBadName || r == kSOH) {
      if (r == kACK && modem_getc_timeout(kCharWait) == kEOT) return true;
      modem_purge(kPause);  // the rest of its attempt, or of its block
      return false;
    }
  }
  return true;
}

}  // namespace

int modem7_sender_name_phase(const char* path, int32_t size) {
  tries_used = 0;
  try_limit = kNameTries;
  for (;;) {
    status_update("", int16_t(block_count), tries_left(), size, "sending filename");
    ++tries_used;
    if (modem7_send_name(file_name_part(path)) == 0) return 0;
    status_poll();
    if (tries_used >= try_limit) break;
  }
  status_update("", int16_t(block_count), 0, size, "Can't send filename");
  beep(3);
  return -1;
}

int modem7_receiver_name_phase(char* file_name) {
  tries_used = 0;
  try_limit = kNameTries;
  char name[16];
  for (;;) {
    status_update(file_name, int16_t(block_count), tries_left(), bytes_left, "Waiting for filename");
    ++tries_used;
    modem_purge(0);
    const int r = modem7_receive_name(name);
    if (r == 0) break;
    if (r == kEOT && sender_has_finished()) {
      status_update("", int16_t(block_count), int16_t(try_limit), 0, "All files received");
      beep(2);
      return 4;
    }
    status_poll();
    if (tries_used >= try_limit) {
      status_update("", int16_t(block_count), 0, bytes_left, "Can't get the filename");
      return -1;
    }
  }
  if (std::strlen(file_name) + std::strlen(name) > size_t(kFileNameLength)) {
    // Cutting the name would create some other file; refuse this one.
    tries_used = uint16_t(try_limit + 1);
    status_update("", int16_t(block_count), 0, bytes_left, "File name too long for this directory");
    beep(3);
    return -1;
  }
  std::strcat(file_name, name);
  return 0;
}
