#include "kermit/kermit_data.h"

#include "kermit/kermit_file.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_packet.h"

namespace {

constexpr int kLongestRun = 94;

void append(uint8_t* buffer, uint8_t byte) { buffer[kermit_encoder.data_size++] = byte; }

// Steps 2 to 6 of a character's encoding: the eighth-bit prefix, the
// control prefix, the quote before a prefix character, the character.
void encode_plain(uint8_t* buffer, int c) {
  const KermitLink& k = kermit_link;
  const uint8_t c7 = uint8_t(c & 0x7F);
  if (k.ebq_on && (c & 0x80)) {
    append(buffer, uint8_t(k.ebq_char));
    c = c7;
  }
  if (c7 < 0x20 || c7 == 0x7F) {
    append(buffer, k.quote_char);
    c ^= 0x40;
  }
  if (c7 == k.quote_char || (k.rpt_on && c7 == k.rpt_char) || (k.ebq_on && c7 == k.ebq_char))
    append(buffer, k.quote_char);
  append(buffer, uint8_t(c));
}

int plain_length(int c) {
  const KermitLink& k = kermit_link;
  const uint8_t c7 = uint8_t(c & 0x7F);
  int n = 1;
  if (k.ebq_on && (c & 0x80)) ++n;
  if (c7 < 0x20 || c7 == 0x7F) ++n;
  else if (c7 == k.quote_char || (k.rpt_on && c7 == k.rpt_char) || (k.ebq_on && c7 == k.ebq_char))
    ++n;
  return n;
}

// The data bytes a packet may carry under the peer's packet length.
int packet_room() { return kermit_link.send_size - 3; }

void encode_repeat(uint8_t* buffer, int count) {
  append(buffer, uint8_t(kermit_link.rpt_char));
  append(buffer, tochar(count));
}

// A field decoded byte by byte into `put` (none: only checked). -1 when
// the field is no valid encoding.
template <typename Put>
int decode_field(const uint8_t* buffer, int count, Put put) {
  const KermitLink& k = kermit_link;
  int i = 0;
  auto next = [&](int& a) {
    if (i >= count) return false;
    a = buffer[i++];
    return true;
  };
  int a = 0;
  while (next(a)) {
    int times = 1;
    if (k.rpt_on && a == k.rpt_char) {
      int n = 0;
      if (!next(n)) return -1;
      times = unchar(uint8_t(n));
      // A count outside 1 to 94 is no repeat count.
      if (times < 1 || times > kLongestRun || !next(a)) return -1;
    }
    bool eighth_bit = false;
    if (k.ebq_on && a == k.ebq_char) {
      eighth_bit = true;
      if (!next(a)) return -1;
    }
    if (a == k.quote_char) {
      if (!next(a)) return -1;
      const int a7 = a & 0x7F;
      if ((a7 >= 0x40 && a7 <= 0x5F) || a7 == 0x3F) a ^= 0x40;
    }
    if (eighth_bit) a |= 0x80;
    for (; times > 0; --times) put(uint8_t(a));
  }
  return 0;
}

}  // namespace

void encode_char(uint8_t* buffer, int c) {
  const KermitLink& k = kermit_link;
  KermitEncoder& e = kermit_encoder;
  if (k.rpt_on) {
    if (c == e.next_byte) {
      ++e.repeat_count;
      if (e.repeat_count < kLongestRun) return;  // held back: the run goes on
      encode_repeat(buffer, kLongestRun);
      e.repeat_count = 0;
    } else if (e.repeat_count == 1) {
      e.repeat_count = 0;
      // A pair goes as two characters, unless the two would not fit the
      // peer's packet; a count of two always does.
      if (e.data_size + 2 * plain_length(c) > packet_room()) {
        encode_repeat(buffer, 2);
        encode_plain(buffer, c);
        return;
      }
      // Repeat counts stay on for the two: a pair of the repeat prefix is
      // quoted like any other.
      encode_plain(buffer, c);
      encode_plain(buffer, c);
      return;
    } else if (e.repeat_count > 1) {
      encode_repeat(buffer, e.repeat_count + 1);
      e.repeat_count = 0;
    }
  }
  encode_plain(buffer, c);
}

int fill_data(uint8_t* buffer) {
  KermitEncoder& e = kermit_encoder;
  e.data_size = 0;
  e.bytes_taken = 0;
  if (e.next_byte == -1) e.current_byte = int16_t(kermit_read_byte());
  while (e.current_byte != -1 && e.data_size < kermit_link.max_data) {
    e.next_byte = int16_t(kermit_read_byte());
    encode_char(buffer, e.current_byte);
    ++e.bytes_taken;
    e.current_byte = e.next_byte;
  }
  buffer[e.data_size] = 0;
  return e.data_size;
}

int empty_data(const uint8_t* buffer, int count) {
  if (decode_field(buffer, count, [](uint8_t) {}) != 0) return -1;
  return decode_field(buffer, count, kermit_write_byte);
}

int encode_name(const char* name, uint8_t* buffer) {
  KermitEncoder& e = kermit_encoder;
  e.data_size = 0;
  e.repeat_count = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    e.next_byte = p[1] == '\0' ? -1 : int16_t(uint8_t(p[1]));
    encode_char(buffer, uint8_t(*p));
  }
  e.current_byte = e.next_byte = -1;
  buffer[e.data_size] = 0;
  return e.data_size;
}

int decode_name(const uint8_t* buffer, int count, char* name, int size) {
  int n = 0;
  const int r = decode_field(buffer, count, [&](uint8_t c) {
    if (n < size - 1) name[n++] = char(c);
  });
  name[n] = '\0';
  return r;
}
