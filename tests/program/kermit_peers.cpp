/*
 * Plays both far ends of a Kermit line on the rig's peer, with its own packet and data coding so
 * that the program is not checked against itself. For the receiver, bytes are gathered into a
 * frame, parsed by packets_in, recorded and decoded by take, and then answered. The sender says
 * one scripted packet for each CR that comes back. Both share a flag with their callbacks, which
 * do nothing once the object is gone.
 */
#include "program/kermit_peers.h"

namespace kermit_test {

namespace {

char tochar(int x) { return char(x + 32); }
int unchar(char c) { return uint8_t(c) - 32; }

char check_of(const std::string& counted) {
  unsigned s = 0;
  for (unsigned char c : counted) s += c;
  s &= 0xFF;
  // The top two bits of the 8-bit sum are added to its low end before it is cut to six bits. For
  // "# N" the sum is 145, 145 + 2 = 147, 147 & 63 = 19, and 19 + 32 is "3".
  return tochar(int((s + (s & 0xC0) / 64) & 0x3F));
}

}  // namespace

std::string packet(char type, int seq, const std::string& data) {
  std::string counted;
  // LEN counts the number, the type, the data and the check, hence the 3. Data must stay within 91
  // characters for LEN to stay within 94.
  counted += tochar(int(data.size()) + 3);
  counted += tochar(seq);
  counted += type;
  counted += data;
  return std::string(1, SOH) + counted + check_of(counted) + CR;
}

std::vector<Packet> packets_in(const std::string& line) {
  std::vector<Packet> out;
  size_t i = 0;
  while ((i = line.find(SOH, i)) != std::string::npos) {
    if (i + 1 >= line.size()) break;
    const int len = unchar(line[i + 1]);
    // A packet that is cut off or has a LEN below 3 ends the search; what follows it is not looked
    // at.
    if (i + 2 + size_t(len) > line.size() || len < 3) break;
    const std::string counted = line.substr(i + 1, size_t(len));  // LEN to the last data byte
    Packet p;
    p.seq = unchar(counted[1]);
    p.type = counted[2];
    p.data = counted.substr(3);
    p.check_ok = check_of(counted) == line[i + 1 + size_t(len)];
    out.push_back(p);
    i += 2 + size_t(len);
  }
  return out;
}

std::string peer_params(char qbin, char rept) {
  // QBIN lands at index 6 and REPT at index 8, where take() reads them.
  return std::string("~*") + ' ' + '@' + '-' + '#' + qbin + '1' + rept;
}

std::string decode(const std::string& data, char ebq, char rpt) {
  std::string out;
  // Prefixes come in a fixed order: repeat count, eighth bit, quote. "~$A" is four times "A", and
  // "&#A" is 0x81.
  for (size_t i = 0; i < data.size(); ++i) {
    int times = 1;
    if (rpt && data[i] == rpt) {
      times = unchar(data[++i]);
      ++i;
    }
    bool high = false;
    if (ebq && data[i] == ebq) {
      high = true;
      ++i;
    }
    unsigned char c = uint8_t(data[i]);
    if (c == '#') {
      c = uint8_t(data[++i]);
      const unsigned char c7 = c & 0x7F;
      // Only a quoted control character is flipped; a quoted prefix such as "##" stands for
      // itself.
      if ((c7 >= 0x40 && c7 <= 0x5F) || c7 == 0x3F) c ^= 0x40;
    }
    if (high) c |= 0x80;
    out.append(size_t(times), char(c));
  }
  return out;
}

KermitReceiver::KermitReceiver(rig::Rig& rig, std::string params)
    : rig_(rig), params_(std::move(params)) {
  rig_.peer().on_byte = [this, alive = alive_](uint8_t byte) {
    if (*alive) on_byte(byte);
  };
}

void KermitReceiver::on_byte(uint8_t byte) {
  if ((byte & 0x7F) == uint8_t(SOH)) {
    frame_.assign(1, SOH);
    return;
  }
  if (frame_.empty()) return;
  frame_ += char(byte & mask);
  // SOH, LEN and the terminator make the 3, so the answer waits until the whole packet has come.
  if (frame_.size() < 2 || frame_.size() < size_t(unchar(frame_[1])) + 3) return;
  const std::vector<Packet> got = packets_in(frame_);
  frame_.clear();
  if (got.size() == 1) take(got[0]);
}

std::string KermitReceiver::usual_answer(const Packet& p) const {
  if (!p.check_ok) return packet('N', p.seq, "");
  if (p.type == 'S') return packet('Y', p.seq, params_);
  return packet('Y', p.seq, "");
}

void KermitReceiver::take(const Packet& p) {
  packets.push_back(p);
  const std::string usual = usual_answer(p);
  const std::string reply = answer ? answer(p, usual) : usual;
  // What came intact is kept, whatever the answer; a data packet that
  // comes again is kept once.
  if (p.check_ok) {
    switch (p.type) {
      case 'S':
        ebq_ = params_.size() > 6 && params_[6] == '&' ? '&' : 0;
        // A "Y" only agrees, so the prefix is in use if the program's own Send-Init asked for it.
        if (params_.size() > 6 && params_[6] == 'Y' && p.data.size() > 6 && p.data[6] == '&')
          ebq_ = '&';
        rpt_ = params_.size() > 8 && params_[8] != ' ' ? params_[8] : 0;
        break;
      case 'F': files.push_back({decode(p.data, ebq_, rpt_), "", false}); break;
      case 'D':
        if (p.seq != last_data_seq_ && !files.empty()) files.back().data += decode(p.data, ebq_, rpt_);
        last_data_seq_ = p.seq;
        break;
      case 'Z':
        if (!files.empty()) files.back().closed = true;
        break;
      case 'B': ended = true; break;
      default: break;
    }
  }
  if (!reply.empty()) rig_.peer().say(reply);
}

KermitSender::KermitSender(rig::Rig& rig, double start, std::vector<std::string> packets)
    : rig_(rig), packets_(std::move(packets)) {
  rig_.at(start, [this, alive = alive_] {
    if (!*alive || packets_.empty()) return;
    sent_from_ = rig_.peer().sent.size();
    rig_.peer().say(packets_[next_++]);
  });
  rig_.peer().on_byte = [this, alive = alive_](uint8_t byte) {
    // CRs the program sends before the first scripted packet must not use up the script.
    if (!*alive || next_ == 0 || finished() || (byte & 0x7F) != CR) return;
    rig_.peer().say(packets_[next_++]);
  };
}

std::vector<Packet> KermitSender::replies() const {
  return packets_in(rig_.peer().sent.substr(sent_from_));
}

}  // namespace kermit_test
