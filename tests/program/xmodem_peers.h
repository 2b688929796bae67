// Scripted far ends for the XMODEM-family tests: the frames a sender puts on
// the line, an expect-and-say script for a sender, and a receiver that
// decodes the program's blocks and answers them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rig/rig.h"

namespace xmodem_test {

constexpr char SOH = 0x01, EOT = 0x04, ACK = 0x06, NAK = 0x15, SYN = 0x16, SUB = 0x1A;

uint16_t crc16_of(const std::string& data);  // CRC-16/XMODEM, computed here
// A block as a sender puts it on the line; data is padded with SUB to 128.
std::string block(uint8_t number, const std::string& data, bool crc, char header = SOH);
// The Tovrin header block of a file of `size` bytes, name and packed date.
std::string tovrin_header(uint32_t size, const std::string& name, uint16_t time, uint16_t date);
// The 11-character MODEM7 form of NAME.EXT.
std::string modem7_form(const std::string& name);

// One step of a sender's script: when the program sends one of `on`, the
// far end says `say`. An empty `on` matches any byte.
struct Exchange {
  std::set<char> on;
  std::string say;
};
// The sender's part of the MODEM7 name exchange for `name`.
std::vector<Exchange> name_exchange(const std::string& name);

// Plays a list of exchanges on the rig's peer, in order.
class ScriptedSender {
 public:
  ScriptedSender(rig::Rig& rig, std::vector<Exchange> script);
  bool finished() const { return next_ == script_.size(); }

 private:
  rig::Rig& rig_;
  std::vector<Exchange> script_;
  size_t next_ = 0;
};

// A receiver on the rig's peer: it starts with "C" or NAK, takes the
// program's blocks (data and Tovrin header), answers each with the next
// answer of `answers` (ACK once they run out; '\0' for no answer), and
// acknowledges EOT. In batch mode it asks for a name before each file and
// ends when the sender ends the batch.
class ScriptedReceiver {
 public:
  struct File {
    std::string name;    // from the name exchange (batch mode)
    std::string header;  // the Tovrin header's data, if one came
    std::string data;    // the data blocks, padding included
    std::vector<int> numbers;  // block numbers in arrival order
  };

  ScriptedReceiver(rig::Rig& rig, bool crc, bool batch, double start_at = 1.0);
  std::string answers;  // one per data block received
  std::vector<File> files;
  bool batch_ended = false;
  int eots = 0;
  std::vector<std::string> bad_blocks;  // blocks whose check did not match

 private:
  void on_byte(uint8_t byte);
  void take_block();
  void ask_for_name();
  void start_data();
  // Says NAK (for a name) or the start character again after two quiet
  // seconds, as a receiver does until the sender is there.
  void prod();

  rig::Rig& rig_;
  bool crc_;
  bool batch_;
  enum class State { idle, name_wait_ack, name_chars, name_confirm, data, block } state_ =
      State::idle;
  std::string frame_;
  std::string name_;
  unsigned name_sum_ = 0;
  size_t answer_ = 0;
  bool started_ = false;  // the program has answered the latest prod
  double last_heard_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~ScriptedReceiver() { *alive_ = false; }
  // Files that came with data (or, in XMODEM mode, the one expected).
  size_t files_with_data() const;
};

// Looks at the prompt line every 50 ms of virtual time: keeps every
// message shown there and answers each "[y,n]" question with the next
// letter of `answers`.
class Watcher {
 public:
  Watcher(rig::Rig& rig, std::string answers = "");
  ~Watcher();
  // Seen on the way, or on the prompt line now.
  bool saw(const std::string& message) const;  // anywhere on row 1
  std::set<std::string> messages;  // row 1 from column 3, trailing blanks dropped
  std::vector<double> asked_at;    // when each question came
  std::string answers;

 private:
  void look();
  rig::Rig& rig_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the program sent to the line from time t on (start-up sends a NUL
// of its own).
class SentSince {
 public:
  SentSince(rig::Rig& rig, double t);
  std::string text() const;

 private:
  rig::Rig& rig_;
  std::shared_ptr<size_t> from_ = std::make_shared<size_t>(0);
};

// Boots the program and runs it until row 1 has shown `text` for `after`
// seconds (so that the bytes sent with the message have left the line),
// or until `limit`.
void run_until_shown(rig::Rig& rig, const std::string& text, double limit, double after = 0.5);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
// Every byte value, as a file that tests the transparency of the blocks.
std::string every_byte();

}  // namespace xmodem_test
