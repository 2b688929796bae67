/*
 * Plays the far end of the line in virtual time and records what the program does. The sender and
 * the receiver each take over the peer's single on_byte handler, so a rig can carry one of them at
 * a time, set up before it runs. Bytes from the program drive them, and they reply through say().
 * The receiver and the watcher also run on timed events that queue their own successors; a shared
 * flag lets an event that outlives its object do nothing. The frame builder serves both
 * directions: the receiver rebuilds each block it gets and compares.
 */
#include "program/xmodem_peers.h"

#include <fstream>
#include <iterator>

namespace xmodem_test {

uint16_t crc16_of(const std::string& data) {
  // The textbook form: the byte XORed into the top, shifted out MSB first.
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= uint16_t(c << 8);
    // The cast drops the bit shifted out of the top. For the single byte 0x01, seven shifts take
    // 0x0100 to 0x8000, and the eighth leaves 0x1021.
    for (int i = 0; i < 8; ++i) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The result is 132 bytes with a checksum and 133 with a CRC, which goes high byte first. Either
// covers only the 128 data bytes; the number is guarded by its complement, as in 01 FE. Data
// beyond 128 bytes is cut off.
std::string block(uint8_t number, const std::string& data, bool crc, char header) {
  std::string body = data;
  body.resize(128, SUB);
  std::string out;
  out += header;
  out += char(number);
  out += char(255 - number);
  out += body;
  if (crc) {
    const uint16_t c = crc16_of(body);
    out += char(c >> 8);
    out += char(c & 0xFF);
  } else {
    unsigned sum = 0;
    for (unsigned char b : body) sum += b;
    out += char(sum & 0xFF);
  }
  return out;
}

std::string tovrin_header(uint32_t size, const std::string& name, uint16_t time, uint16_t date) {
  std::string data(128, '\0');
  // Low byte first: a size of 3000 (0x0BB8) becomes B8 0B 00 00. Time and date follow in the same
  // order.
  for (int i = 0; i < 4; ++i) data[i] = char(size >> (8 * i));
  data[4] = char(time);
  data[5] = char(time >> 8);
  data[6] = char(date);
  data[7] = char(date >> 8);
  data.replace(8, name.size(), name);
  data[24] = 3;
  return block(0, data, false, SYN);
}

// Splits at the first dot and keeps the case, so "FOO.C" gives "FOO", five blanks, "C" and two
// blanks. The base must fit in 8 characters and the extension in 3, or the form loses its layout.
std::string modem7_form(const std::string& name) {
  std::string form(11, ' ');
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  form.replace(0, base.size(), base);
  form.replace(8, ext.size(), ext);
  return form;
}

std::vector<Exchange> name_exchange(const std::string& name) {
  const std::string form = modem7_form(name);
  std::vector<Exchange> script;
  script.push_back({{NAK}, std::string(1, ACK) + form[0]});
  unsigned sum = uint8_t(form[0]);
  for (size_t i = 1; i < form.size(); ++i) {
    script.push_back({{ACK}, std::string(1, form[i])});
    sum += uint8_t(form[i]);
  }
  script.push_back({{ACK}, std::string(1, SUB)});
  sum += uint8_t(SUB);
  // The program has to return the low byte of the sum, SUB included. Another value matches
  // nothing, so the script stops here and finished() stays false.
  script.push_back({{char(sum & 0xFF)}, std::string(1, ACK)});
  return script;
}

ScriptedSender::ScriptedSender(rig::Rig& rig, std::vector<Exchange> script)
    : rig_(rig), script_(std::move(script)) {
  rig_.peer().on_byte = [this](uint8_t byte) {
    if (finished()) return;
    const Exchange& e = script_[next_];
    // An unexpected byte is skipped and the step keeps waiting.
    if (!e.on.empty() && !e.on.count(char(byte))) return;
    ++next_;
    if (!e.say.empty()) rig_.peer().say(e.say);
  };
}

ScriptedReceiver::ScriptedReceiver(rig::Rig& rig, bool crc, bool batch, double start_at)
    : rig_(rig), crc_(crc), batch_(batch) {
  rig_.peer().on_byte = [this](uint8_t byte) { on_byte(byte); };
  // The event holds its own copy of the flag pointer, so it can test the flag even after the
  // receiver is gone.
  rig_.at(start_at, [this, alive = alive_] {
    if (!*alive) return;
    if (batch_) ask_for_name();
    else {
      // Without a name exchange nothing else would add a file, and take_block() stores into
      // files.back().
      files.emplace_back();
      start_data();
    }
    prod();
  });
}

size_t ScriptedReceiver::files_with_data() const {
  size_t n = 0;
  for (const File& f : files) n += f.numbers.empty() && f.header.empty() ? 0 : 1;
  return n;
}

void ScriptedReceiver::start_data() {
  state_ = State::data;
  started_ = false;
  last_heard_ = rig_.now();
  rig_.peer().say(crc_ ? "C" : std::string(1, NAK));
}

void ScriptedReceiver::ask_for_name() {
  state_ = State::name_wait_ack;
  started_ = false;
  last_heard_ = rig_.now();
  // A repeated or refused exchange starts from nothing, so characters of the failed try do not end
  // up in the name or its sum.
  name_.clear();
  name_sum_ = 0;
  rig_.peer().say(std::string(1, NAK));
}

void ScriptedReceiver::prod() {
  // Checked every half second, so a repeat comes 2 to 2.5 seconds after the last byte heard.
  if (!started_ && rig_.now() - last_heard_ >= 2.0) {
    if (state_ == State::name_wait_ack) ask_for_name();
    else if (state_ == State::data) start_data();
  }
  rig_.at(rig_.now() + 0.5, [this, alive = alive_] {
    if (*alive) prod();
  });
}

void ScriptedReceiver::on_byte(uint8_t byte) {
  const char c = char(byte);
  last_heard_ = rig_.now();
  // While waiting for a name's ACK, other bytes do not count as an answer, so the prodding goes
  // on.
  if (state_ != State::name_wait_ack) started_ = true;
  else if (c == ACK) started_ = true;
  switch (state_) {
    case State::idle: return;
    case State::name_wait_ack:
      if (c == ACK) state_ = State::name_chars;
      return;
    case State::name_chars:
      // Added before the tests below, because the sum sent back includes the closing SUB.
      name_sum_ += byte;
      // EOT ends the batch only in place of a first character.
      if (name_.empty() && c == EOT) {
        batch_ended = true;
        state_ = State::idle;
        return;
      }
      if (c == SUB) {
        state_ = State::name_confirm;
        rig_.peer().say(std::string(1, char(name_sum_ & 0xFF)));
        return;
      }
      name_ += c;
      rig_.peer().say(std::string(1, ACK));
      return;
    case State::name_confirm:
      if (c == ACK) {
        files.push_back(File{name_, "", "", {}});
        start_data();
      } else {
        ask_for_name();
      }
      return;
    case State::data:
      if (c == SOH || c == SYN) {
        frame_.assign(1, c);
        state_ = State::block;
      } else if (c == EOT) {
        ++eots;
        rig_.peer().say(std::string(1, ACK));
        if (batch_) ask_for_name();
        else state_ = State::idle;
      }
      return;
    case State::block:
      frame_ += c;
      take_block();
      return;
  }
}

void ScriptedReceiver::take_block() {
  // The Tovrin header always carries the one-byte checksum.
  const bool header = frame_[0] == SYN;
  // Three bytes of header, 128 of data, then one or two of check.
  const size_t length = header || !crc_ ? 132 : 133;
  if (frame_.size() < length) return;
  state_ = State::data;
  const uint8_t number = uint8_t(frame_[1]);
  // One comparison covers the complement, the checksum or CRC and their order. A bad block gets
  // NAK without using up an answer.
  const std::string expected = block(number, frame_.substr(3, 128), crc_ && !header, frame_[0]);
  if (frame_ != expected) {
    bad_blocks.push_back(frame_);
    rig_.peer().say(std::string(1, NAK));
    return;
  }
  File& file = files.back();
  if (header) {
    file.header = frame_.substr(3, 128);
    rig_.peer().say(std::string(1, ACK));
    return;
  }
  const char reply = answer_ < answers.size() ? answers[answer_] : ACK;
  ++answer_;
  // A block sent again right after it was taken adds its number but not its data: numbers 1, 2, 2
  // leave 256 bytes.
  if (reply == ACK && (file.numbers.empty() || file.numbers.back() != number)) {
    file.data += frame_.substr(3, 128);
  }
  if (reply == ACK) file.numbers.push_back(number);
  if (reply != '\0') rig_.peer().say(std::string(1, reply));
}

Watcher::Watcher(rig::Rig& rig, std::string answers_) : answers(std::move(answers_)), rig_(rig) {
  rig_.at(0.05, [this, alive = alive_] {
    if (*alive) look();
  });
}

Watcher::~Watcher() { *alive_ = false; }

bool Watcher::saw(const std::string& message) const {
  if (rig_.row(1).find(message) != std::string::npos) return true;
  for (const std::string& m : messages)
    if (m.find(message) != std::string::npos) return true;
  return false;
}

namespace {
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
}  // namespace

void Watcher::look() {
  // Questions stand from column 36; the message left of them stays.
  const std::string line = rig_.row(1).substr(3, 76);
  const size_t question = line.find("[y,n] ");
  if (question == std::string::npos) {
    messages.insert(trimmed(line));
  } else {
    messages.insert(trimmed(line.substr(0, 33)));
    messages.insert(trimmed(line.substr(33, question + 5 - 33)));
    const bool unanswered = line[question + 6] == ' ';
    // Looks come 50 ms apart and meet the same question several times; within 0.2 s of the last
    // entry it is not counted again.
    if (unanswered && (asked_at.empty() || rig_.now() - asked_at.back() > 0.2)) {
      asked_at.push_back(rig_.now());
      if (!answers.empty()) {
        rig_.machine().keyboard().push_key(uint8_t(answers[0]), 0);
        answers.erase(0, 1);
      }
    }
  }
  rig_.at(rig_.now() + 0.05, [this, alive = alive_] {
    if (*alive) look();
  });
}

SentSince::SentSince(rig::Rig& rig, double t) : rig_(rig) {
  // The event shares ownership of the offset and does not touch this object. Until t the offset is
  // 0, so text() returns everything sent.
  rig_.at(t, [&rig, from = from_] { *from = rig.peer().sent.size(); });
}

std::string SentSince::text() const { return rig_.peer().sent.substr(*from_); }

void run_until_shown(rig::Rig& rig, const std::string& text, double limit, double after) {
  double shown_at = -1;
  rig.boot_until([&] {
    // The first sighting is kept, so the text may leave the row during the `after` seconds.
    if (shown_at < 0 && rig.row(1).find(text) != std::string::npos) shown_at = rig.now();
    return shown_at >= 0 && rig.now() >= shown_at + after;
  }, limit);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& data) {
  // The temporary stream closes at the end of the statement, so the data is written out before the
  // caller goes on.
  std::ofstream(path, std::ios::binary) << data;
}

std::string every_byte() {
  std::string data;
  for (int i = 0; i < 256; ++i) data += char(i);
  return data;
}

}  // namespace xmodem_test
