// Scripted far ends for the Kermit tests: packets as a peer puts them on
// the line, the program's packets taken apart, and a receiver that decodes
// the program's files and answers each packet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rig/rig.h"

namespace kermit_test {

constexpr char SOH = 0x01, CR = 0x0D;

// One packet, SOH to CR, with its single-character check computed here.
std::string packet(char type, int seq, const std::string& data);

struct Packet {
  char type = 0;
  int seq = -1;
  std::string data;
  bool check_ok = false;
};
// The packets in what the program sent; bytes between them are skipped.
std::vector<Packet> packets_in(const std::string& line);

// A peer's Send-Init data: MAXL 94, TIME 10, no padding, CR, "#", then the
// QBIN and REPT given (a blank REPT: no repeat counts), check type 1.
std::string peer_params(char qbin, char rept = '~');

// Decodes a data field the way a Kermit peer does, with "#" as the quote.
// ebq/rpt: the eighth-bit and repeat prefixes, 0 when not in use.
std::string decode(const std::string& data, char ebq, char rpt);

// A receiver on the rig's peer. It answers the program's Send-Init with
// `params`, acknowledges everything else, and keeps what came. `answer`
// may say something else for a packet (return the bytes to say; an empty
// string says nothing); without it the default answer goes.
class KermitReceiver {
 public:
  struct File {
    std::string name;  // as the header carried it, decoded
    std::string data;  // decoded, each data packet once
    bool closed = false;
  };
  KermitReceiver(rig::Rig& rig, std::string params);
  ~KermitReceiver() { *alive_ = false; }

  std::function<std::string(const Packet&, const std::string& usual)> answer;
  std::vector<Packet> packets;  // every packet the program sent, in order
  std::vector<File> files;
  bool ended = false;
  uint8_t mask = 0xFF;  // 0x7F takes seven bits of each byte, as under a parity
  std::string usual_answer(const Packet& p) const;

 private:
  void on_byte(uint8_t byte);
  void take(const Packet& p);
  rig::Rig& rig_;
  std::string params_;
  char ebq_ = 0, rpt_ = 0;
  int last_data_seq_ = -1;
  std::string frame_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A sender's script: the peer says the first packet at `start`, then each
// following one after the program's next packet has ended (its CR).
class KermitSender {
 public:
  KermitSender(rig::Rig& rig, double start, std::vector<std::string> packets);
  ~KermitSender() { *alive_ = false; }
  bool finished() const { return next_ == packets_.size(); }
  std::vector<Packet> replies() const;  // what the program answered

 private:
  rig::Rig& rig_;
  std::vector<std::string> packets_;
  size_t next_ = 0;
  size_t sent_from_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kermit_test
