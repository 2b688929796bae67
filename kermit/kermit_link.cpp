#include "kermit/kermit_link.h"

#include <cstdio>

#include "core/prompt.h"
#include "core/settings.h"
#include "kermit/kermit_file.h"
#include "kermit/kermit_packet.h"
#include "kermit/kermit_receive.h"
#include "kermit/kermit_send.h"
#include "machine/machine.h"
#include "xmodem/status_window.h"

KermitLink kermit_link;
KermitEncoder kermit_encoder;
uint8_t recv_data[kPacketDataSize] = {};
uint8_t send_data[kPacketDataSize] = {};

namespace {

constexpr uint16_t kInitialTries = 40;
constexpr uint16_t kFewestTries = 20, kMostTries = 94;
// A MAXL below this cannot carry every character in every encoding.
constexpr int kSmallestPacket = 10;
// What a blank MAXL stands for: the protocol's default length.
constexpr int kDefaultPacket = 80;

constexpr uint8_t kMyMaxLength = tochar(94);
constexpr uint8_t kMyTime = tochar(40);
constexpr uint8_t kMyPadCount = tochar(0);
constexpr uint8_t kMyPadChar = 0x00 ^ 0x40;
constexpr uint8_t kMyEol = tochar(13);
constexpr uint8_t kMyCheckType = '1';

// The message line holds 74 characters; the peer's text gets what the
// frame "Remote: """ leaves.
constexpr int kRemoteTextLength = 74 - 10;

// A character that can prefix others: printable, and none that a quote
// turns into a control character ("?" and "@" to "_"), which is how a
// quoted prefix character would come out.
bool can_prefix(uint16_t c) { return (c >= '!' && c <= '>') || (c >= '`' && c <= '~'); }

bool refuses_prefixing(uint16_t c) {
  const KermitLink& k = kermit_link;
  return !can_prefix(c) || (c >= 'a' && c <= 'z') || c == k.quote_char ||
         (c == k.rpt_char && k.rpt_on == 1);
}

}  // namespace

const KermitState* find_state(std::span<const KermitState> states, uint8_t letter) {
  for (const KermitState& state : states)
    if (state.letter == letter) return &state;
  return nullptr;
}

void kermit_reset_state() {
  kermit_link = KermitLink{};
  kermit_encoder = KermitEncoder{};
  kermit_file_reset_state();
  kermit_send_reset_state();
  kermit_receive_reset_state();
  kermit_packet_reset_state();
}

void kermit_init() {
  const bool parity = settings.parity != uint16_t(ParityMode::None);
  kermit_link = KermitLink{};
  kermit_link.ebq_char = parity ? '&' : 'N';
  kermit_link.ebq_on = parity ? 1 : 0;
  kermit_encoder = KermitEncoder{};
  tries_used = 0;
  try_limit = kInitialTries;
  status_window.shown_message[0] = '\0';
  modem_purge(0);
}

int my_params(uint8_t* buffer) {
  const KermitLink& k = kermit_link;
  const uint8_t fields[kSendInitFields] = {kMyMaxLength, kMyTime,         kMyPadCount,
                                           kMyPadChar,   kMyEol,          k.quote_char,
                                           uint8_t(k.ebq_char), kMyCheckType, uint8_t(k.rpt_char)};
  for (int i = 0; i < kSendInitFields; ++i) buffer[i] = fields[i];
  buffer[kSendInitFields] = 0;
  return kSendInitFields;
}

void take_params(const uint8_t* p, int n) {
  KermitLink& k = kermit_link;
  const uint16_t offered = k.ebq_char;
  k.rpt_char = ' ';
  k.ebq_on = 0;
  k.rpt_on = 0;
  if (n > kSendInitFields) n = kSendInitFields;
  if (n >= 9) k.rpt_char = p[8];
  if (n >= 7) k.ebq_char = p[6];
  if (n >= 6) k.quote_char = p[5];
  if (n >= 5) k.eol_char = uint8_t(unchar(p[4]));
  if (n >= 4) k.pad_char = uint8_t(p[3] ^ 0x40);
  if (n >= 3) k.pad_count = uint16_t(unchar(p[2]));
  if (n >= 2) try_limit = uint16_t(unchar(p[1]));
  if (n >= 1) {
    const int length = unchar(p[0]);
    if (length == 0) k.send_size = kDefaultPacket;
    else if (length < kSmallestPacket) k.send_size = kSmallestPacket;
    else if (length <= 94) k.send_size = int16_t(length);
  }
  if (try_limit < kFewestTries) try_limit = kFewestTries;
  if (try_limit > kMostTries) try_limit = kMostTries;
  // Prefixes that could not be told apart from data or from each other
  // are no prefixes: the control quote stays "#", repeat counts go unused.
  if (!can_prefix(k.quote_char)) k.quote_char = '#';
  if (!can_prefix(k.rpt_char) || k.rpt_char == k.quote_char) k.rpt_char = ' ';
  k.rpt_on = k.rpt_char == ' ' ? 0 : 1;
  // "Y" agrees to prefixing if asked: it takes up our "&", but leaves our
  // refusal a refusal (the peer will not prefix, so neither may we).
  if (k.ebq_char == 'Y') k.ebq_char = offered == 'N' ? 'N' : '&';
  k.ebq_on = refuses_prefixing(k.ebq_char) ? 0 : 1;
  k.max_data = int16_t(k.send_size - 4 - (k.rpt_on ? 2 : 0) - (k.ebq_on ? 1 : 0));
  if (k.eol_char == 0) k.eol_char = 13;
}

void remote_error(const uint8_t* buffer) {
  // The peer's text, cut to fit the message line; control characters
  // are not for the console.
  char text[kRemoteTextLength + 1];
  int n = 0;
  for (const uint8_t* p = buffer; *p != 0 && n < kRemoteTextLength; ++p) {
    const uint8_t c = *p;
    text[n++] = c < 0x20 || c == 0x7F ? '?' : char(c);
  }
  text[n] = '\0';
  std::snprintf(kermit_link.kermit_message, sizeof kermit_link.kermit_message, "Remote: \"%s\"",
                text);
}

void kermit_show_mode() {
  scr_goto(3, 57);
  con_puts(" (KERMIT) ");
  con_puts(kermit_link.ebq_on ? "(ebq) " : "      ");
  con_puts(kermit_link.rpt_on ? "(rpt)" : "     ");
}
