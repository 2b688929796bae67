// The Kermit link: the parameters both sides agreed in the Send-Init
// exchange, the encoder's state, the two packet data buffers, and the text
// that a failed transfer shows.
#pragma once

#include <cstdint>
#include <span>

struct KermitLink {
  int16_t send_size = 94;   // longest packet (LEN value) the peer accepts
  int16_t max_data = 86;    // data bytes fill_data may reach before it stops
  uint16_t pad_count = 0;   // padding bytes before each packet
  uint8_t pad_char = 0;
  uint8_t eol_char = 13;    // sent after each packet
  uint8_t quote_char = '#'; // control-character prefix
  uint16_t ebq_char = 'N';  // eighth-bit prefix, or the refusal "N"
  uint16_t ebq_on = 0;
  uint16_t rpt_char = '~';  // repeat-count prefix; a blank means none
  uint16_t rpt_on = 1;
  uint16_t seq = 0;         // the packet now being sent or expected
  uint16_t packets = 0;     // data packets of the current file
  uint8_t kermit_state = 0;
  char kermit_message[112] = "File Not Transferred";
};
extern KermitLink kermit_link;

// The encoder's state: the byte being encoded and the one after it (-1 for
// none or end of file), the run held back, and what the packet being built
// holds and has taken from the file.
struct KermitEncoder {
  int16_t current_byte = -1;
  int16_t next_byte = -1;
  uint16_t repeat_count = 0;
  int16_t data_size = 0;
  int16_t bytes_taken = 0;
};
extern KermitEncoder kermit_encoder;

// 94 data bytes and a terminating 0 each.
constexpr int kPacketDataSize = 95;
extern uint8_t recv_data[kPacketDataSize];
extern uint8_t send_data[kPacketDataSize];

constexpr int kSendInitFields = 9;

// Prepares a transfer: the link's initial values, a fresh status window
// message, the line's waiting bytes discarded.
void kermit_init();
// Writes this program's nine Send-Init bytes; returns 9.
int my_params(uint8_t* buffer);
// Applies the peer's Send-Init data (from an S packet or the
// acknowledgement of ours).
void take_params(const uint8_t* buffer, int count);
// kermit_message from an error packet's data.
void remote_error(const uint8_t* buffer);
// The protocol label of the status window, with the negotiated options.
void kermit_show_mode();

// A state of the sender's or the receiver's machine: its letter, what the
// status window says while in it, and the step that sends or awaits the
// state's packet and gives the next state.
struct KermitState {
  uint8_t letter;
  const char* message;
  uint8_t (*step)();
};
// The row of `states` for `letter`, or nullptr for a state with none (one
// that ends the transfer).
const KermitState* find_state(std::span<const KermitState> states, uint8_t letter);

// Every Kermit record as at load.
void kermit_reset_state();
