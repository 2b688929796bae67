#include "kermit/kermit_packet.h"

#include "core/settings.h"
#include "kermit/kermit_link.h"
#include "machine/machine.h"
#include "xmodem/status_window.h"

namespace {

constexpr int kMarkAttempts = 30;
constexpr uint16_t kMarkWait = 100;   // 1 s per attempt
constexpr uint16_t kByteWait = 1000;  // 10 s inside a packet
constexpr int kHeaderBytes = 3;       // LEN counts SEQ, TYPE and CHECK too
constexpr uint8_t kTerminator = 13;   // the EOL this program asks for
constexpr uint8_t kLineFeed = 10;     // after it, from peers that end lines so

void put(uint8_t byte) { modem_putc(apply_parity(byte, settings.parity)); }

// A byte from the line within n_10ms, seven bits of it while a parity is
// set; -1 on time-out.
int kermit_getc(uint16_t n_10ms) {
  const int c = modem_getc_timeout(n_10ms);
  if (c == -1) return -1;
  return settings.parity != uint16_t(ParityMode::None) ? (c & 0x7F) : c;
}

// Waits for the mark: true when it came. Stray bytes and seconds of
// silence each use one attempt; the escape key ends the wait with the
// tries used up.
bool wait_for_mark() {
  for (int attempt = 0; attempt < kMarkAttempts; ++attempt) {
    if (kermit_getc(kMarkWait) == kMark) return true;
    if (con_key() == settings.escape_key) {
      tries_used = uint16_t(try_limit + 1);
      return false;
    }
  }
  return false;
}

enum class Field { len, seq, type, data, check };

// The padding and the mark of our next packet are on the line already.
bool answer_begun = false;

void begin_answer() {
  if (answer_begun) return;
  const KermitLink& k = kermit_link;
  for (uint16_t i = 0; i < k.pad_count; ++i) put(k.pad_char);
  put(kMark);
  answer_begun = true;
}

}  // namespace

void finish_answer() {
  if (!answer_begun) return;
  put(kermit_link.eol_char);
  answer_begun = false;
}

void kermit_packet_reset_state() { answer_begun = false; }

void send_packet(uint8_t type, uint16_t seq, int count, const uint8_t* data) {
  const KermitLink& k = kermit_link;
  begin_answer();  // the padding and the mark, unless read_packet sent them
  answer_begun = false;
  unsigned sum = 0;
  auto counted = [&sum](uint8_t byte) {
    sum += byte;
    put(byte);
  };
  counted(tochar(count + kHeaderBytes));
  counted(tochar(seq));
  counted(type);
  for (int i = 0; i < count; ++i) counted(data[i]);
  // Whatever came in meanwhile (our own echo, noise) is no answer.
  modem_purge(0);
  put(tochar(block_check(sum)));
  put(k.eol_char);
}

uint8_t read_packet(int& count, int& seq, uint8_t* buffer, Reply reply) {
  if (!wait_for_mark()) return 0;
  for (;;) {
    unsigned sum = 0;
    uint8_t type = 0;
    int stored = 0;
    Field field = Field::len;
    bool resync = false;
    while (!resync) {
      const int c = kermit_getc(kByteWait);
      if (c == -1) return 0;
      if (c == kMark) {
        resync = true;  // a new packet starts: what came so far is dropped
        continue;
      }
      const uint8_t byte = uint8_t(c);
      if (field == Field::check) {
        if (block_check(sum) != uint8_t(unchar(byte))) return 0;
        buffer[stored] = 0;
        if (reply == Reply::follows && type != 'E') begin_answer();
        // The terminator follows the check at once. Any other byte there
        // means the packet was longer than its LEN says (a byte came twice,
        // or from nowhere) and what matched as the check was a data byte,
        // a one-in-64 chance that must not let the packet through. A
        // terminator that does not come (lost, or a peer that sends none)
        // leaves the packet good; a mark there starts the next packet, and
        // this one, which cannot be told apart from a damaged one, goes.
        // Once our own mark has gone, a mark there is its echo.
        int end = kermit_getc(two_characters_10ms());
        if (end == kMark && answer_begun) end = kermit_getc(two_characters_10ms());
        if (end == kMark) {
          resync = true;
          continue;
        }
        if (end != -1 && end != kTerminator && end != kLineFeed) return 0;
        return type;
      }
      sum += byte;
      switch (field) {
        case Field::len:
          count = unchar(byte) - kHeaderBytes;
          // A length below the header's or past the buffer is a bad packet.
          if (count < 0 || count > kMaxPacketData) return 0;
          field = Field::seq;
          break;
        case Field::seq:
          seq = unchar(byte);
          field = Field::type;
          break;
        case Field::type:
          type = byte;
          field = count == 0 ? Field::check : Field::data;
          break;
        case Field::data:
          buffer[stored++] = byte;
          if (stored == count) field = Field::check;
          break;
        case Field::check: break;
      }
    }
  }
}
