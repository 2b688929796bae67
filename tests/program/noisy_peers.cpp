/*
 * Plays the far side of XMODEM-family and Kermit transfers over a cable that can damage bytes.
 * Incoming bytes reach a far end's on_byte through the callback that the FarEnd constructor
 * installs, and a tick every tenth of a second drives on_tick. Between them these two move a state
 * machine or a packet index along and answer through say. FarEnd keeps the times of the last byte
 * heard and the last talk, and the time-outs rest on the silence since the later one. Retry
 * counters bound the repeats, and running out sets gave_up.
 */
#include "program/noisy_peers.h"

#include "program/kermit_peers.h"
#include "program/xmodem_peers.h"

namespace noisy_test {

namespace {

using xmodem_test::ACK;
using xmodem_test::EOT;
using xmodem_test::NAK;
using xmodem_test::SOH;
using xmodem_test::SUB;
using xmodem_test::SYN;

// Sent in place of ACK when the name's checksum comes back wrong; the receiver starts the name
// over on it.
constexpr char kBadName = 'u';
constexpr double kTick_s = 0.1;

// A cable that is nothing but the rig's peer, for the noise to own.
class PeerPlug : public platform::LineEndpoint {
 public:
  explicit PeerPlug(platform::LineEndpoint& peer) : peer_(peer) {}
  void send(uint8_t byte) override { peer_.send(byte); }
  int receive() override { return peer_.receive(); }
  void set_dtr(bool raised) override { peer_.set_dtr(raised); }
  void set_rts(bool raised) override { peer_.set_rts(raised); }
  void set_break(bool on) override { peer_.set_break(on); }
  void set_speed(uint32_t bits_per_second) override { peer_.set_speed(bits_per_second); }

 private:
  // Not owned: the peer must outlive the plug, although NoisyLine owns the plug itself.
  platform::LineEndpoint& peer_;
};

std::string one(char c) { return std::string(1, c); }

}  // namespace

rig::RigOptions::Cable noisy_cable(const host::NoiseSettings& noise) {
  // The settings are captured by value, because the function runs after noisy_cable has returned
  // and its reference may be gone.
  return [noise](platform::LineEndpoint& peer) -> std::unique_ptr<platform::LineEndpoint> {
    return std::make_unique<host::NoisyLine>(std::make_unique<PeerPlug>(peer), noise, 0);
  };
}

// --- FarEnd ---------------------------------------------------------------------

FarEnd::FarEnd(rig::Rig& rig) : rig_(rig) {
  // The callback stays installed in the rig after this object is destroyed, so it holds its own
  // share of the flag and checks it before touching any member.
  rig_.peer().on_byte = [this, alive = alive_](uint8_t byte) {
    if (!*alive) return;
    heard();
    on_byte(byte);
  };
  // The first tick is scheduled rather than called: on_tick is pure virtual here, and the derived
  // part is not built yet.
  later(kTick_s, [this] { tick(); });
}

void FarEnd::say(const std::string& bytes) {
  rig_.peer().say(bytes);
  talked_at_ = rig_.now();
}

void FarEnd::later(double t, std::function<void()> action) {
  rig_.at(t, [alive = alive_, action = std::move(action)] {
    if (*alive) action();
  });
}

double FarEnd::quiet_s() const {
  const double busy_at = heard_at_ > talked_at_ ? heard_at_ : talked_at_;
  return rig_.now() - busy_at;
}

void FarEnd::tick() {
  // Queued bytes keep the line busy, so silence is counted from when our output has drained (to
  // within a tick), not from when say was called.
  if (talking()) talked_at_ = rig_.now();
  if (!gave_up) on_tick();
  later(rig_.now() + kTick_s, [this] { tick(); });
}

// --- XMODEM family sender ---------------------------------------------------------

XmodemFarSender::XmodemFarSender(rig::Rig& rig, std::string name, std::string data, bool batch,
                                 bool header)
    : FarEnd(rig),
      name_(std::move(name)),
      form_(xmodem_test::modem7_form(name_)),
      data_(std::move(data)),
      batch_(batch),
      header_(header),
      state_(batch ? State::name_wait_nak : State::wait_start),
      blocks_((data_.size() + 127) / 128) {}

void XmodemFarSender::start_name() {
  name_at_ = 0;
  // The sum starts with the first character and grows as later ones go out, closing with SUB; the
  // receiver adds up the same bytes and sends back the low eight bits.
  name_sum_ = uint8_t(form_[0]);
  say(one(ACK) + form_[0]);
  state_ = State::name_chars;
}

void XmodemFarSender::send_frame() {
  if (frame_ == 0) {
    say(xmodem_test::tovrin_header(uint32_t(data_.size()), name_, 0, 0));
  } else if (frame_ <= blocks_) {
    // Data of 300 bytes makes three blocks: frame 3 takes the 44 bytes from offset 256, and frame
    // 4 is the EOT. The block number is the frame's low eight bits.
    say(xmodem_test::block(uint8_t(frame_), data_.substr((frame_ - 1) * 128, 128), crc_));
  } else {
    say(one(EOT));
  }
}

void XmodemFarSender::retry() {
  // Twenty repeats of one frame are allowed. An ACK sets the count back to zero, so the limit is
  // per frame, not per transfer.
  if (++tries_ > 20) {
    gave_up = true;
    state_ = State::done;
    return;
  }
  send_frame();
}

void XmodemFarSender::on_byte(uint8_t byte) {
  // Answers are read once the frame is out; what came while it was
  // leaving is gone, as from a sender that clears its input before it
  // listens.
  if (talking()) return;
  const char c = char(byte);
  switch (state_) {
    case State::name_wait_nak:
      if (c == NAK) start_name();
      return;
    case State::name_chars:
      if (c == NAK) return start_name();
      if (c != ACK) {
        // An unclear answer leaves both sides unsure of the position, so the whole name is sent
        // again at the receiver's next NAK.
        state_ = State::name_wait_nak;
        return;
      }
      if (++name_at_ < form_.size()) {
        name_sum_ += uint8_t(form_[name_at_]);
        say(one(form_[name_at_]));
      } else {
        name_sum_ += uint8_t(SUB);
        say(one(SUB));
        state_ = State::name_wait_sum;
      }
      return;
    case State::name_wait_sum:
      if (byte == (name_sum_ & 0xFF)) {
        say(one(ACK));
        state_ = State::wait_start;
      } else {
        say(one(kBadName));
        state_ = State::name_wait_nak;
      }
      return;
    case State::wait_start:
      if (c != 'C' && c != NAK) return;
      // The receiver's start character picks the check for the data blocks: "C" for CRC, NAK for
      // the checksum.
      crc_ = c == 'C';
      frame_ = header_ ? 0 : 1;
      tries_ = 0;
      send_frame();
      state_ = State::wait_answer;
      return;
    // Bytes that are neither an ACK nor a request to repeat are ignored; if no real answer
    // follows, on_tick repeats the frame after ten quiet seconds.
    case State::wait_answer:
      // Before the first block the receiver repeats its start character.
      if (c == NAK || (c == 'C' && frame_ <= 1)) return retry();
      if (c != ACK) return;
      ++frame_;
      tries_ = 0;
      send_frame();
      if (frame_ > blocks_) state_ = State::eot_wait_ack;
      return;
    case State::eot_wait_ack:
      if (c == NAK) return retry();
      if (c != ACK) return;
      state_ = batch_ ? State::end_of_batch : State::done;
      return;
    case State::end_of_batch:
      // The receiver asks for the next name: there is none.
      if (c == NAK) say(one(ACK) + one(EOT));
      return;
    case State::done:
      return;
  }
}

void XmodemFarSender::on_tick() {
  if ((state_ == State::wait_answer || state_ == State::eot_wait_ack) && quiet_s() > 10) retry();
}

// --- XMODEM family receiver ---------------------------------------------------------

XmodemFarReceiver::XmodemFarReceiver(rig::Rig& rig, bool crc, bool batch)
    : FarEnd(rig), crc_(crc), batch_(batch), state_(State::done) {
  later(1.0, [this] {
    if (batch_) start_name();
    else start_file("");
  });
}

// Leaves tries_ alone, so repeated name attempts add up towards the limit in on_tick; start_file
// clears it.
void XmodemFarReceiver::start_name() {
  state_ = State::name_start;
  name_.clear();
  name_sum_ = 0;
  say(one(NAK));
}

void XmodemFarReceiver::start_file(const std::string& name) {
  files.push_back(FarFile{name, "", false});
  state_ = State::data;
  expected_ = 1;
  file_started_ = false;
  header_size_ = -1;
  tries_ = 0;
  say(crc_ ? "C" : one(NAK));
}

void XmodemFarReceiver::refuse() {
  // Bytes still arriving from the bad frame are dropped here. Read in State::data, one of them
  // could pass for SOH and start a false frame, and a NAK sent now could reach a sender that is
  // still talking.
  state_ = State::purge;  // NAK once the line is quiet
}

void XmodemFarReceiver::on_byte(uint8_t byte) {
  const char c = char(byte);
  switch (state_) {
    case State::name_start:
      if (c == ACK) state_ = State::name_chars;
      // An end of file whose acknowledgement was lost.
      if (c == EOT) say(one(ACK));
      return;
    case State::name_chars:
      // Added before the byte is examined, so that SUB is part of the sum, as it is on the
      // sender's side.
      name_sum_ += byte;
      if (name_.empty() && c == EOT) {
        batch_ended = true;
        state_ = State::done;
      } else if (c == SUB) {
        say(one(char(name_sum_ & 0xFF)));
        state_ = State::name_wait_ack;
      } else if (c == kBadName || name_.size() >= 11) {
        // A name has 11 characters, so a twelfth that is not SUB means one was added on the way.
        start_name();
      } else {
        name_ += c;
        say(one(ACK));
      }
      return;
    case State::name_wait_ack:
      if (c == ACK) start_file(name_);
      else start_name();
      return;
    case State::data:
      if (c == SOH || c == SYN) {
        frame_.assign(1, c);
        state_ = State::frame;
      } else if (c == EOT) {
        say(one(ACK));
        files.back().ended = true;
        // Blocks come in multiples of 128: a header size of 1000 cuts the 1024 bytes of eight
        // blocks back to 1000. Without a header the size stays -1 and the padding is kept.
        if (header_size_ >= 0 && int64_t(files.back().data.size()) > header_size_) {
          files.back().data.resize(size_t(header_size_));
        }
        if (batch_) start_name();
        else state_ = State::done;
      }
      return;
    case State::frame:
      frame_ += c;
      take_frame();
      return;
    case State::purge:
      return;
    case State::done:
      // The sender repeats its EOT when our ACK was lost, and would run out of retries without
      // another.
      if (c == EOT) say(one(ACK));
      return;
  }
}

void XmodemFarReceiver::take_frame() {
  // The Tovrin header always carries the one-byte checksum.
  const bool header = frame_[0] == SYN;
  // Three leading bytes, 128 of data, then one checksum byte or two of CRC.
  const size_t length = header || !crc_ ? 132 : 133;
  if (frame_.size() < length) return;
  file_started_ = true;
  const uint8_t number = uint8_t(frame_[1]);
  const std::string body = frame_.substr(3, 128);
  // Building the frame anew from its number and data and comparing the whole checks the remaining
  // bytes in one go, the check included.
  if (frame_ != xmodem_test::block(number, body, crc_ && !header, frame_[0])) return refuse();
  state_ = State::data;
  if (header) {
    if (number != 0) return refuse();
    header_size_ = 0;
    // The size is stored low byte first, so the loop runs from the high end: E8 03 00 00 gives 3 *
    // 256 + 232 = 1000.
    for (int i = 3; i >= 0; --i) header_size_ = header_size_ * 256 + uint8_t(body[size_t(i)]);
    say(one(ACK));
  } else if (number == expected_) {
    // The number is compared as a byte, so expected_ wraps from 255 to 0 along with the sender's.
    files.back().data += body;
    ++expected_;
    tries_ = 0;
    say(one(ACK));
  } else if (number == uint8_t(expected_ - 1)) {
    say(one(ACK));  // its acknowledgement was lost
  } else {
    refuse();
  }
}

void XmodemFarReceiver::on_tick() {
  const double quiet = quiet_s();
  // Nothing happens until a second of silence, which is also what ends a purge or gives up on a
  // frame that lost bytes.
  if (quiet < 1) return;
  if (tries_ > 30) {
    gave_up = true;
    state_ = State::done;
    return;
  }
  switch (state_) {
    case State::name_start:
    case State::name_chars:
    case State::name_wait_ack:
      if (quiet >= 2) {
        ++tries_;
        start_name();
      }
      return;
    case State::frame:
    case State::purge:
      ++tries_;
      state_ = State::data;
      say(one(NAK));
      return;
    case State::data:
      // Until a full-length frame has come, the start character is repeated every three seconds;
      // after that a NAK goes out after ten.
      if (!file_started_ && quiet >= 3) {
        ++tries_;
        say(crc_ ? "C" : one(NAK));
      } else if (quiet >= 10) {
        ++tries_;
        say(one(NAK));
      }
      return;
    case State::done:
      return;
  }
}

// --- Kermit --------------------------------------------------------------------------

namespace {

// The one packet of a frame from its mark up to the terminator, when its
// check holds and it ends right at its check: a frame longer than its LEN
// says has had a byte added, whatever its check.
bool whole_packet(const std::string& frame, kermit_test::Packet& packet) {
  const std::vector<kermit_test::Packet> got = kermit_test::packets_in(frame);
  if (got.size() != 1 || !got[0].check_ok) return false;
  // LEN is sent plus 32 and counts what follows it; the 2 adds the mark and LEN itself. An empty
  // packet has LEN 3 (sequence, type, check), so its frame must be 5 characters.
  if (frame.size() != size_t(uint8_t(frame[1]) - 32) + 2) return false;
  packet = got[0];
  return true;
}

// Control characters quoted with "#", the quote itself too; eight-bit
// bytes go as they are (no eighth-bit prefix was agreed).
std::string kermit_encode(const std::string& data, size_t from, size_t& taken) {
  std::string out;
  taken = 0;
  // The limit is tested before a byte is added, so a quoted pair can bring the field to 81
  // characters, still within the 94 of a packet.
  while (from + taken < data.size() && out.size() < 80) {
    const uint8_t b = uint8_t(data[from + taken++]);
    const uint8_t low = b & 0x7F;
    if (low < 0x20 || low == 0x7F) {
      out += '#';
      // Flipping bit 6 makes a control character printable and keeps the high bit: 0x0D goes as
      // "#M", and 0x8D as "#" and 0xCD.
      out += char(b ^ 0x40);
    } else if (low == '#') {
      out += '#';
      out += char(b);
    } else {
      out += char(b);
    }
  }
  return out;
}

// The peer's Send-Init: MAXL 94, TIME 10, no padding, CR, "#", no
// eighth-bit prefix, one-character check, no repeat counts.
const std::string kPeerParams = kermit_test::peer_params('N', ' ');

}  // namespace

KermitFarSender::KermitFarSender(rig::Rig& rig, std::string name, std::string data, double start_s)
    : FarEnd(rig), start_s_(start_s) {
  // Packets are built up front in sending order, so a packet's index modulo 64 is its sequence
  // number; take_reply and the error packet rely on that.
  int seq = 0;
  packets_.push_back(kermit_test::packet('S', seq++, kPeerParams));
  packets_.push_back(kermit_test::packet('F', seq++ % 64, name));
  size_t at = 0, taken = 0;
  while (at < data.size()) {
    packets_.push_back(kermit_test::packet('D', seq++ % 64, kermit_encode(data, at, taken)));
    at += taken;
  }
  packets_.push_back(kermit_test::packet('Z', seq++ % 64, ""));
  packets_.push_back(kermit_test::packet('B', seq % 64, ""));
}

void KermitFarSender::send_current() {
  if (next_ >= packets_.size()) return;
  // Counts sends of the current packet, the first included: after fifteen, the next call sends an
  // error packet instead and stops.
  if (++tries_ > 15) {
    gave_up = true;
    say(kermit_test::packet('E', int(next_ % 64), "Too many retries"));
    return;
  }
  say(packets_[next_]);
}

void KermitFarSender::on_byte(uint8_t byte) {
  if (byte == uint8_t(kermit_test::SOH)) {
    // A mark always begins a new reply, dropping a partial one whose terminator was lost.
    reply_.assign(1, char(byte));
    return;
  }
  if (reply_.empty()) return;
  if (byte != uint8_t(kermit_test::CR)) {
    if (reply_.size() < 100) reply_ += char(byte);
    return;
  }
  kermit_test::Packet reply;
  const bool whole = whole_packet(reply_, reply);
  reply_.clear();
  if (whole) take_reply(reply.type, reply.seq);
}

void KermitFarSender::take_reply(char type, int seq) {
  if (gave_up || next_ >= packets_.size()) return;
  const int current = int(next_ % 64);
  // A refusal of the next packet acknowledges this one.
  const bool acknowledged = (type == 'Y' && seq == current) || (type == 'N' && seq == (current + 1) % 64);
  // With packet 63 current, a NAK for 0 moves on just as an ACK for 63 does. Replies with other
  // numbers are ignored, so a late duplicate causes no extra send.
  if (acknowledged) {
    ++next_;
    tries_ = 0;
    send_current();
  } else if (type == 'N' && seq == current) {
    send_current();
  } else if (type == 'E') {
    gave_up = true;
  }
}

void KermitFarSender::on_tick() {
  if (!started_) {
    if (rig_.now() < start_s_) return;
    started_ = true;
    send_current();
    return;
  }
  if (next_ < packets_.size() && quiet_s() > 5) send_current();
}

KermitFarReceiver::KermitFarReceiver(rig::Rig& rig) : FarEnd(rig) {}

void KermitFarReceiver::on_byte(uint8_t byte) {
  if (byte == uint8_t(kermit_test::SOH)) {
    frame_.assign(1, char(byte));
    return;
  }
  if (frame_.empty()) return;
  if (byte != uint8_t(kermit_test::CR)) {
    // The cap stops a frame that lost its terminator from growing without end.
    if (frame_.size() < 100) frame_ += char(byte);
    return;
  }
  kermit_test::Packet got;
  const bool whole = whole_packet(frame_, got);
  frame_.clear();
  if (ended) return;
  if (!whole) {
    say(kermit_test::packet('N', expected_, ""));
    return;
  }
  take(got.type, got.seq, got.data);
}

void KermitFarReceiver::take(char type, int seq, const std::string& data) {
  // A repeat of the previous packet gets the stored answer again and its data is not added twice.
  // Adding 63 steps back one modulo 64, so 0 gives 63; the empty-answer test covers the time
  // before any packet was accepted.
  if (seq == (expected_ + 63) % 64 && !last_answer_.empty()) {
    say(last_answer_);  // our answer was lost
    return;
  }
  if (seq != expected_) return;
  switch (type) {
    case 'S': break;
    case 'F': files.push_back(FarFile{kermit_test::decode(data, 0, 0), "", false}); break;
    case 'D':
      if (!files.empty()) files.back().data += kermit_test::decode(data, 0, 0);
      break;
    case 'Z':
      if (!files.empty()) files.back().ended = true;
      break;
    case 'B': ended = true; break;
    case 'E': gave_up = true; return;
    // An unknown type gets no answer and leaves expected_ where it is, so on_tick asks for that
    // number again.
    default: return;
  }
  last_answer_ = kermit_test::packet('Y', seq, type == 'S' ? kPeerParams : "");
  say(last_answer_);
  expected_ = (expected_ + 1) % 64;
  tries_ = 0;
}

void KermitFarReceiver::on_tick() {
  // Counted from time zero as well, so a program that never starts is prompted with NAKs until the
  // tries run out.
  if (ended || quiet_s() < 6) return;
  if (++tries_ > 20) {
    gave_up = true;
    return;
  }
  say(kermit_test::packet('N', expected_, ""));
}

}  // namespace noisy_test
