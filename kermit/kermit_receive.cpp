#include "kermit/kermit_receive.h"

#include <cstdio>
#include <cstring>

#include "core/command_loop.h"
#include "core/dos.h"
#include "core/prompt.h"
#include "core/terminal.h"
#include "kermit/kermit_data.h"
#include "kermit/kermit_file.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_packet.h"
#include "kermit/kermit_send.h"
#include "machine/machine.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/transfer_paths.h"

namespace {

char dest_prefix[kKermitNameSize] = {};

constexpr int kBaseLength = 8, kExtensionLength = 3;

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool ends_name(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '+' || c == dos_switch_char();
}

// Letters, digits and the punctuation that DOS takes in a file name.
bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The name under which a received file is created: the prefix up to its
// first separator, then the received name made safe. out has room for
// kKermitNameSize.
void received_file_name(const char* prefix, const char* received, char* out) {
  int n = 0;
  for (; prefix[n] != '\0' && !ends_name(prefix[n]) && n < kKermitNameSize - 1; ++n)
    out[n] = to_upper(prefix[n]);
  // The name proper: after the last drive colon or separator of either
  // kind, as the sender's system may use either.
  const char* name = received;
  for (const char* p = received; *p; ++p)
    if (*p == ':' || *p == '\\' || *p == '/') name = p + 1;
  // Every character DOS would not take, a dot that would start the name or
  // a second dot becomes "$"; the base and the extension are cut as DOS
  // cuts them.
  int base = 0, extension = -1;
  const int start = n;
  for (const char* p = name; *p; ++p) {
    const char c = to_upper(*p);
    if (c == '.' && extension == -1 && base > 0) {
      extension = 0;
      out[n++] = '.';
      continue;
    }
    const char safe = is_name_char(c) ? c : '$';
    if (extension == -1) {
      if (base++ < kBaseLength) out[n++] = safe;
    } else if (extension++ < kExtensionLength) {
      out[n++] = safe;
    }
  }
  out[n] = '\0';
  if (n > start && is_device_name(out + start)) out[start] = '$';
}

// ---- One received packet ---------------------------------------------------

struct Packet {
  uint8_t type;
  int seq;
  int count;
};

int previous_seq() { return (kermit_link.seq + 63) % 64; }

void acknowledge(int seq, int count = 0) { send_packet('Y', uint16_t(seq), count, send_data); }

void success() {
  tries_used = 0;
  kermit_link.seq = uint16_t((kermit_link.seq + 1) % 64);
}

// Ends the transfer on this side: the sender hears why, the user reads it.
uint8_t give_up(const char* message, const char* to_peer) {
  if (message != kermit_link.kermit_message)
    std::snprintf(kermit_link.kermit_message, sizeof kermit_link.kermit_message, "%s", message);
  send_packet('E', kermit_link.seq, int(std::strlen(to_peer)),
              reinterpret_cast<const uint8_t*>(to_peer));
  return kStateAbort;
}

// A field that is no valid encoding: a bad packet, asked for again.
uint8_t refuse_bad_packet(uint8_t state) {
  send_packet('N', kermit_link.seq, 0, send_data);
  return state;
}

// ---- What each packet leads to -----------------------------------------------

uint8_t take_send_init(const Packet& p) {
  take_params(send_data, p.count);
  acknowledge(kermit_link.seq, my_params(send_data));
  success();
  return 'F';
}

uint8_t answer_send_init_again(const Packet&) {
  acknowledge(previous_seq(), my_params(send_data));
  return 'F';
}

uint8_t open_file(const Packet& p) {
  char name[kPacketDataSize];
  if (decode_name(send_data, p.count, name, sizeof name) != 0) return refuse_bad_packet('F');
  received_file_name(dest_prefix, name, file_name);
  if (kermit_create() != 0) return give_up(kermit_link.kermit_message, "Cannot create file");
  acknowledge(kermit_link.seq);
  success();
  return 'D';
}

uint8_t end_transaction(const Packet&) {
  acknowledge(kermit_link.seq);
  return kStateComplete;
}

uint8_t acknowledge_again(const Packet&) {
  acknowledge(previous_seq());
  return 0;  // the same state
}

uint8_t write_data(const Packet& p) {
  if (empty_data(send_data, p.count) != 0) return refuse_bad_packet('D');
  if (kermit_write_failed)
    return give_up("Disk write error, file not complete", "Disk write error");
  acknowledge(kermit_link.seq);
  ++kermit_link.packets;
  success();
  return 'D';
}

uint8_t close_file(const Packet&) {
  acknowledge(kermit_link.seq);
  kermit_close();
  if (kermit_write_failed)
    return give_up("Disk write error, file not complete", "Disk write error");
  kermit_link.seq = uint16_t((kermit_link.seq + 1) % 64);  // tries go on into the next header
  return 'F';
}

enum class Seq { any, current, previous };

struct Rule {
  uint8_t type;
  Seq seq;
  uint8_t (*action)(const Packet&);  // gives the next state; 0 stays
};

//   packet  number    answer                          next
//   S       any       Y with our parameters           F
const Rule kInitRules[] = {
    {'S', Seq::any, take_send_init},
};
//   F       current   Y, file created                 D
//   B       current   Y                               C
//   Z       previous  Y again                         F
//   S       previous  Y with our parameters again     F
const Rule kFileRules[] = {
    {'F', Seq::current, open_file},
    {'B', Seq::current, end_transaction},
    {'Z', Seq::previous, acknowledge_again},
    {'S', Seq::previous, answer_send_init_again},
};
//   D       current   Y after the data is written     D
//   D       previous  Y again, nothing written        D
//   F       previous  Y again                         D
//   Z       current   Y, file closed                  F
const Rule kDataRules[] = {
    {'D', Seq::current, write_data},
    {'D', Seq::previous, acknowledge_again},
    {'F', Seq::previous, acknowledge_again},
    {'Z', Seq::current, close_file},
};
// Every other packet, and every other number, aborts; E aborts with the
// sender's text; no packet at all is answered with N.

bool seq_fits(Seq rule, int seq) {
  switch (rule) {
    case Seq::any: return true;
    case Seq::current: return seq == kermit_link.seq;
    case Seq::previous: return seq == previous_seq();
  }
  return false;
}

template <size_t N>
uint8_t receive_step(uint8_t state, const Rule (&rules)[N]) {
  if (++tries_used > try_limit) return kStateAbort;
  Packet p{};
  p.type = read_packet(p.count, p.seq, send_data, Reply::follows);
  if (p.type == 0) {
    send_packet('N', kermit_link.seq, 0, send_data);
    return state;
  }
  if (p.type == 'E') {
    remote_error(send_data);
    return kStateAbort;
  }
  for (const Rule& rule : rules) {
    if (rule.type != p.type || !seq_fits(rule.seq, p.seq)) continue;
    const uint8_t next = rule.action(p);
    return next == 0 ? state : next;
  }
  return kStateAbort;
}

uint8_t init_step() {
  const uint8_t next = receive_step('R', kInitRules);
  kermit_show_mode();
  return next;
}

uint8_t file_step() {
  kermit_link.packets = 0;
  return receive_step('F', kFileRules);
}

uint8_t data_step() { return receive_step('D', kDataRules); }

//   state  message                 awaits
//   R      Receive Initialization  the sender's Send-Init
//   F      Getting File Name       a file header, or the end of the batch
//   D      Awaiting Data Block     data, or the end of the file
const KermitState kReceiveStates[] = {
    {'R', "Receive Initialization", init_step},
    {'F', "Getting File Name", file_step},
    {'D', "Awaiting Data Block", data_step},
};

void show(const char* message) {
  status_update(file_name, int16_t(kermit_link.packets), int16_t(try_limit - tries_used), 0,
                message);
}

// A transfer that ends with a file open keeps the part received, written
// out and closed, and says so in the File field.
void keep_partial_file() {
  if (!kermit_file_open()) return;
  kermit_close();
  char note[kKermitNameSize + 24];
  std::snprintf(note, sizeof note, "%s (incomplete, kept)", file_name_part(file_name));
  status_update(note, int16_t(kermit_link.packets), 0, 0, "");
}

}  // namespace

void kermit_receive_reset_state() { dest_prefix[0] = '\0'; }

int kermit_receiver() {
  // The escape key aborts the transfer from its start on: the first
  // status_poll may be seconds away.
  awaiting(WayOut::escape_key);
  KermitLink& k = kermit_link;
  k.kermit_state = 'R';
  tries_used = 0;
  k.seq = 0;
  for (;;) {
    status_poll();
    if (tries_used >= try_limit) k.kermit_state = kStateAbandoned;
    if (const KermitState* state = find_state(kReceiveStates, k.kermit_state)) {
      show(state->message);
      k.kermit_state = state->step();
      continue;
    }
    finish_answer();
    switch (k.kermit_state) {
      case kStateComplete:
        status_window.frozen = 0;
        show("All Files Recieived");
        beep(2);
        return -1;
      case kStateAbort:
        beep(2);
        [[fallthrough]];
      case kStateAbandoned:
        status_window.frozen = 0;
        show(k.kermit_message);
        keep_partial_file();
        beep(1);
        return 0;
      default: break;
    }
  }
}

void kermit_receive_command() {
  message_shown = 0;
  if (restore_row < 5) restore_row = 4;
  kermit_init();
  status_open();
  kermit_show_mode();
  scr_goto(1, 3);
  if (ask_names("Disk or directory to put files in, or * for default: ", input_line) == 0) return;
  message_shown = 1;
  restore_row = 0;
  path_prefix(input_line, dest_prefix);
  file_name[0] = '\0';
  kermit_receiver();
}
