// The MODEM7 name exchange of the batch modes: before each file the sender
// passes its name, one character at a time, each acknowledged, then SUB
// and a checksum; EOT where a name would start ends the batch.
//
// The name travels in an 11-character form: name part in positions 0 to 7,
// extension in 8 to 10, each blank padded, no dot ("FOO     C  ").
#pragma once

#include <cstdint>

constexpr int kModem7FormLength = 11;
constexpr uint8_t kBadName = 'u';

// The form of a name without directory; out gets 11 characters (no NUL).
void modem7_name_form(const char* name, char* out);
// NAME.EXT and NUL from a form; out holds at least 13 characters. Every
// character that could reach another directory or drive, or that no file
// name holds, comes out as "$".
void modem7_name_parse(const char* form, char* out);

// One attempt of each side. Sender: 0 when the receiver confirmed the name.
// Receiver: 0 with the name in out (13 characters); EOT or SOH when that
// came where a name starts; -1 or another byte when the attempt failed.
int modem7_send_name(const char* name);
int modem7_receive_name(char* out);
// The sender's end of a batch.
void modem7_end_batch();

// The name phases of the engines, up to 20 attempts each.
// Sender: 0 when the name went through, -1 when the file fails.
int modem7_sender_name_phase(const char* path, int32_t size);
// Receiver: 0 with the received name appended to file_name (which holds the
// directory prefix and has room for 79 characters), 4 when the sender ended
// the batch, -1 when the file fails.
int modem7_receiver_name_phase(char* file_name);

// The part of a path after its last drive colon or directory separator.
const char* file_name_part(const char* path);
