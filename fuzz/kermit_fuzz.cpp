// The Kermit packet reader and data codec fed a peer's bytes. The first
// byte picks the line's parity, the next the length of the peer's
// Send-Init data that follows it (the link takes its prefixes and packet
// length from there), the rest is what the peer says. Then:
//   - every packet the reader returns was on the line as such: a mark, then
//     LEN, SEQ, TYPE, the data and a check that matches them;
//   - the data fields that decode are written to a file; that file, sent
//     back through the encoder, comes in packets no longer than the peer
//     takes, each a field that decodes, and their decoding is the file
//     again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "kermit/kermit_data.h"
#include "kermit/kermit_file.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_packet.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::cerr << what << "\n";
  std::abort();
}

// The single-character check of a packet's LEN to DATA bytes.
uint8_t check_of(const std::string& counted) {
  unsigned sum = 0;
  for (unsigned char c : counted) sum += c;
  sum &= 0xFF;
  return uint8_t(32 + ((sum + (sum >> 6)) & 0x3F));
}

// Whether the packet the reader returned stands on the line (as the reader
// sees it: seven bits of each byte under a parity).
void check_packet_on_line(const std::string& line, uint8_t type, int count, int seq,
                          const uint8_t* data) {
  if (count < 0 || count > kMaxPacketData) fail("a packet with " + std::to_string(count) + " data bytes");
  std::string counted;
  counted += char(count + 3 + 32);
  counted += char(seq + 32);
  counted += char(type);
  counted.append(reinterpret_cast<const char*>(data), size_t(count));
  if (data[count] != 0) fail("the packet data are not ended by a 0");
  const std::string packet = std::string(1, char(kMark)) + counted + char(check_of(counted));
  if (line.find(packet) == std::string::npos) fail("a packet that was not on the line");
}

std::string seven_bits(std::string bytes) {
  for (char& c : bytes) c = char(c & 0x7F);
  return bytes;
}

// Decodes one field into the open file; false when it is no valid encoding.
bool decodes(const uint8_t* data, int count) { return empty_data(data, count) == 0; }

void create(const char* name) {
  std::snprintf(file_name, sizeof file_name, "%s", name);
  if (kermit_create() != 0) fail(std::string("cannot create ") + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t parity = uint16_t(data[0] % 5);
  const size_t init_count = std::min<size_t>(data[1] % 12, size - 2);
  const std::string init(reinterpret_cast<const char*>(data + 2), init_count);
  // The peer's bytes, then a last packet of this harness: once the reader
  // returns it with nothing left to say, the line has been read.
  const std::string last = "\x01#_Q" + std::string(1, char(check_of("#_Q")));
  const std::string line =
      std::string(reinterpret_cast<const char*>(data + 2 + init_count), size - 2 - init_count) + last;
  const std::string line_as_read = parity != 0 ? seven_bits(line) : line;

  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600}}});
  std::vector<std::string> sent_back;
  rig.run([&] {
    settings.parity = parity;
    kermit_init();
    uint8_t params[kPacketDataSize] = {};
    init.copy(reinterpret_cast<char*>(params), init.size());
    take_params(params, int(init.size()));
    rig.peer().say(line);

    create("IN.DAT");
    for (;;) {
      int count = 0, seq = 0;
      const uint8_t type = read_packet(count, seq, recv_data, Reply::none);
      if (type == 0) continue;
      check_packet_on_line(line_as_read, type, count, seq, recv_data);
      if (type == 'Q' && seq == '_' - 32 && rig.peer().waiting() == 0) break;
      decodes(recv_data, count);
    }
    kermit_close();

    // The decoded bytes sent back: packets as the sender fills them.
    std::snprintf(file_name, sizeof file_name, "IN.DAT");
    if (kermit_open_for_reading() != 0) fail("cannot read the decoded file");
    kermit_encoder = KermitEncoder{};
    for (;;) {
      const int length = fill_data(send_data);
      if (length == 0) break;
      if (length > kermit_link.send_size - 3)
        fail("a packet of " + std::to_string(length) + " data bytes for a peer that takes " +
             std::to_string(kermit_link.send_size - 3));
      sent_back.emplace_back(reinterpret_cast<const char*>(send_data), size_t(length));
    }
    kermit_close();

    create("BACK.DAT");
    for (const std::string& field : sent_back)
      if (!decodes(reinterpret_cast<const uint8_t*>(field.data()), int(field.size())))
        fail("the encoder made a field that does not decode");
    kermit_close();
  }, 3600);

  const std::string decoded = xmodem_test::read_file(rig.drive_dir() + "/IN.DAT");
  if (xmodem_test::read_file(rig.drive_dir() + "/BACK.DAT") != decoded)
    fail("decoded data sent back do not decode to themselves");
  return 0;
}
