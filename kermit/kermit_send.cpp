#include "kermit/kermit_send.h"

#include <cstring>

#include "core/command_loop.h"
#include "core/dos.h"
#include "core/prompt.h"
#include "core/terminal.h"
#include "kermit/kermit_data.h"
#include "kermit/kermit_file.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_packet.h"
#include "machine/machine.h"
#include "xmodem/modem7_names.h"
#include "xmodem/status_window.h"
#include "xmodem/transfer_paths.h"

namespace {

const char* file_list = "";  // the part of the answer not yet used
char list_item[kKermitNameSize] = {};
uint16_t match_count = 0;
SearchArea search_record{};
int32_t kermit_bytes_left = 0;
int data_count = 0;  // of the data packet in send_data
int answer_count = 0;

bool ends_name(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '+' || c == dos_switch_char();
}

void first_entry(const char* list, char* out) {
  int n = 0;
  while (list[n] != '\0' && !ends_name(list[n]) && n < kKermitNameSize - 1) {
    out[n] = list[n];
    ++n;
  }
  out[n] = '\0';
}

const char* after_entry(const char* list) {
  while (*list != '\0' && *list != ' ') ++list;
  while (*list == ' ') ++list;
  return list;
}

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// ---- One packet and its answer ---------------------------------------------

enum class Answer { send_again, done, abort };

// The answer to a packet, judged alike in every state:
//
//   answer                                 outcome
//   none (time-out, bad check, escape)     send it again
//   E                                      abort, with the peer's text
//   Y for this packet                      done
//   Y for another                          send it again
//   N for the next packet                  done: it acknowledges this one
//                                          (not to a Send-Init)
//   N for another                          send it again
//   any other type                         abort
Answer judge(uint8_t type, int answer_seq, bool send_init) {
  const int this_seq = kermit_link.seq;
  switch (type) {
    case 0: return Answer::send_again;
    case 'E': remote_error(recv_data); return Answer::abort;
    case 'Y': return answer_seq == this_seq ? Answer::done : Answer::send_again;
    case 'N':
      return !send_init && answer_seq == (this_seq + 1) % 64 ? Answer::done : Answer::send_again;
    default: return Answer::abort;
  }
}

// The status line of the state being entered, taken as the state begins
// and drawn once its packet is on the way: the peer waits for the packet,
// not for the redraw.
struct StatusDue {
  const char* message = nullptr;  // none due
  int16_t packets = 0;
  int16_t tries_left = 0;
  int32_t bytes_left = 0;
};
StatusDue status_due;

void take_status(const char* message) {
  status_due = {message, int16_t(kermit_link.packets), int16_t(try_limit - tries_used),
                kermit_link.kermit_state == 'S' ? 0 : kermit_bytes_left};
}

void draw_status_due() {
  const StatusDue due = status_due;
  if (due.message == nullptr) return;
  status_due.message = nullptr;
  status_update(file_name, due.packets, due.tries_left, due.bytes_left, due.message);
}

// Sends one packet with the sequence number now due and reads the answer.
Answer exchange(uint8_t type, int count, const uint8_t* data) {
  if (++tries_used > try_limit) return Answer::abort;
  send_packet(type, kermit_link.seq, count, data);
  draw_status_due();
  int answer_seq = 0;
  // The acknowledgement of the break is the last packet of the transfer.
  const Reply reply = type == 'B' ? Reply::none : Reply::follows;
  const uint8_t answer = read_packet(answer_count, answer_seq, recv_data, reply);
  const Answer outcome = judge(answer, answer_seq, type == 'S');
  if (outcome == Answer::done) {
    tries_used = 0;
    kermit_link.seq = uint16_t((kermit_link.seq + 1) % 64);
  }
  return outcome;
}

uint8_t outcome_state(Answer outcome, uint8_t again, uint8_t next) {
  switch (outcome) {
    case Answer::send_again: return again;
    case Answer::done: return next;
    case Answer::abort: break;
  }
  return kStateAbort;
}

// Fills the next data packet. A file that cannot be read to its end is not
// passed off as complete: the receiver hears why the transfer ends.
bool next_data() {
  data_count = fill_data(send_data);
  kermit_bytes_left -= kermit_encoder.bytes_taken;
  if (!kermit_read_failed) return true;
  std::strcpy(kermit_link.kermit_message, "Disk read error, file not sent");
  const char text[] = "Disk read error";
  send_packet('E', kermit_link.seq, int(sizeof text - 1), reinterpret_cast<const uint8_t*>(text));
  return false;
}

// ---- The states --------------------------------------------------------------

uint8_t send_init_step() {
  const Answer outcome = exchange('S', my_params(send_data), send_data);
  if (outcome == Answer::done) take_params(recv_data, answer_count);
  kermit_show_mode();
  return outcome_state(outcome, 'S', 'F');
}

uint8_t file_header_step() {
  kermit_link.packets = 0;
  if (!kermit_file_open()) {
    if (kermit_open_for_reading() != 0) return kStateAbort;
    kermit_encoder.next_byte = -1;
  }
  char name[kKermitNameSize];
  first_entry(file_name_part(file_name), name);
  for (char* p = name; *p; ++p) *p = to_upper(*p);
  const Answer outcome = exchange('F', encode_name(name, send_data), send_data);
  if (outcome == Answer::done && !next_data()) return kStateAbort;
  return outcome_state(outcome, 'F', 'D');
}

uint8_t data_step() {
  const Answer outcome = exchange('D', data_count, send_data);
  if (outcome != Answer::done) return outcome_state(outcome, 'D', 'D');
  ++kermit_link.packets;
  if (!next_data()) return kStateAbort;
  return data_count != 0 ? 'D' : 'Z';
}

uint8_t end_of_file_step() {
  const Answer outcome = exchange('Z', 0, send_data);
  if (outcome != Answer::done) return outcome_state(outcome, 'Z', 'Z');
  kermit_close();
  next_file();
  return file_name[0] != '\0' ? 'F' : 'B';
}

uint8_t end_of_transmission_step() {
  return outcome_state(exchange('B', 0, send_data), 'B', kStateComplete);
}

//   state  message                 packet         next when acknowledged
//   S      Send Initialization     Send-Init      F
//   F      Sending Filename        file header    D
//   D      Sending Data Block      data           D, or Z at end of file
//   Z      End of File             end of file    F for the next file, or B
//   B      Last File Sent OK       end of batch   C
const KermitState kSendStates[] = {
    {'S', "Send Initialization", send_init_step},
    {'F', "Sending Filename", file_header_step},
    {'D', "Sending Data Block", data_step},
    {'Z', "\aEnd of File", end_of_file_step},
    {'B', "\aLast File Sent OK", end_of_transmission_step},
};

void show(const char* message) {
  take_status(message);
  draw_status_due();
}

}  // namespace

void kermit_send_reset_state() {
  file_list = "";
  list_item[0] = '\0';
  match_count = 0;
  search_record = SearchArea{};
  kermit_bytes_left = 0;
  data_count = answer_count = 0;
  status_due = StatusDue{};
}

void next_file() {
  while (*file_list != '\0') {
    first_entry(file_list, list_item);
    kermit_bytes_left = 0;
    file_name[0] = '\0';
    dos_set_dta(&search_record);
    const int found = match_count == 0 ? dos_find_first(list_item, 0) : dos_find_next();
    if (found == 0) {
      ++match_count;
      path_prefix(list_item, file_name);
      search_record.name[sizeof search_record.name - 1] = '\0';
      std::strcat(file_name, search_record.name);
      kermit_bytes_left = int32_t(search_record.size);
      return;
    }
    if (match_count == 0) {
      status_update(list_item, int16_t(kermit_link.packets), int16_t(try_limit - tries_used), 0, "");
      if (!ask_yes_no("\aFile not Found, try next one?")) {
        file_list = "";
        return;
      }
    }
    match_count = 0;
    file_list = after_entry(file_list);
  }
}

int kermit_sender() {
  // The escape key aborts the transfer from its start on: the first
  // status_poll may be seconds away.
  awaiting(WayOut::escape_key);
  KermitLink& k = kermit_link;
  k.kermit_state = 'S';
  tries_used = 0;
  k.seq = 0;
  for (;;) {
    status_poll();
    if (tries_used >= try_limit) k.kermit_state = kStateAbandoned;
    if (const KermitState* state = find_state(kSendStates, k.kermit_state)) {
      if (state->letter == 'B') status_window.frozen = 0;
      take_status(state->message);
      k.kermit_state = state->step();
      draw_status_due();  // a step that sent no packet
      continue;
    }
    finish_answer();
    switch (k.kermit_state) {
      case kStateComplete:
        status_window.frozen = 0;
        show("All Files Sent OK");
        beep(2);
        return -1;
      case kStateAbort:
        beep(2);
        [[fallthrough]];
      case kStateAbandoned:
        kermit_close();  // an ended transfer leaves no file open
        status_window.frozen = 0;
        show(k.kermit_message);
        beep(1);
        return 0;
      default:
        show("Block Error");
        return 0;
    }
  }
}

void kermit_send_command() {
  message_shown = 0;
  if (restore_row < 5) restore_row = 4;
  status_open();
  kermit_show_mode();
  scr_goto(1, 3);
  if (ask_names("File(s) to send: ", input_line) == 0) return;
  file_list = input_line;
  kermit_init();
  message_shown = 1;
  restore_row = 0;
  match_count = 0;
  next_file();
  kermit_sender();
}
