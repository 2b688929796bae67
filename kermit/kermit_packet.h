// Kermit packets on the line:
//
//   [padding] SOH, LEN, SEQ, TYPE, DATA..., CHECK, EOL
//
// LEN is tochar(data bytes + 3), SEQ tochar(0 to 63); the check is the
// single-character sum of LEN, SEQ, TYPE and DATA, folded to six bits.
#pragma once

#include <cstdint>

constexpr uint8_t kMark = 0x01;
constexpr int kMaxPacketData = 94;

constexpr uint8_t tochar(int x) { return uint8_t(x + 32); }
constexpr int unchar(uint8_t c) { return int(c) - 32; }
// The single-character block check of a sum of packet bytes.
constexpr uint8_t block_check(unsigned sum) {
  sum &= 0xFF;
  return uint8_t((sum + (sum & 0xC0) / 64) & 0x3F);
}

// Sends one packet, each byte through the parity as it is produced. When
// read_packet has already sent the padding and the mark, it goes on from
// LEN.
void send_packet(uint8_t type, uint16_t seq, int count, const uint8_t* data);

// Whether a packet of ours follows the one being read, whatever it holds.
enum class Reply { follows, none };

// Reads one packet: its TYPE letter, or 0 for none (time-out, bad check,
// a length that does not fit, or the escape key while waiting for the
// mark). On success count and seq are the packet's and buffer (room for
// kMaxPacketData + 1) holds the data and a 0.
//
// With Reply::follows the answer's padding and mark go out as soon as the
// packet's check holds (an error packet excepted), so that they cross the
// line while the packet's terminator comes in; whether the terminator
// came right still decides the answer.
uint8_t read_packet(int& count, int& seq, uint8_t* buffer, Reply reply);

// The transfer ends: a mark that read_packet sent with no packet after it
// is closed with the terminator, a fragment every Kermit passes over.
void finish_answer();

// No mark out, as at load.
void kermit_packet_reset_state();
