// The XMODEM receiver (R command) fed a peer's bytes, in each transfer
// mode. The first byte picks the mode (XMODEM, MODEM7, Tovrin), the block
// check (checksum or CRC) and the kind of peer:
//
//   free peer: each step of the input is said when the program sends its
//   next byte: raw bytes, a data block (checked right or damaged), EOT, a
//   Tovrin header block, a MODEM7 name exchange of any 11 characters, or
//   nothing. Every 128 bytes the file holds must be the data of a block,
//   numbered in sequence, that passed its check somewhere in what the peer
//   said, in that order (a last part cut short only after a Tovrin header).
//
//   honest sender: the input gives a file, its name and what the line does
//   to each frame (nothing, one byte changed, the frame lost, noise first).
//   When the receiver acknowledges the sender's EOT, the file it holds is
//   the one sent (padded to whole blocks unless a Tovrin header said its
//   size).
//
// Either way every file received has a DOS name that is no device, in the
// directory the command named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "machine/machine.h"
#include "platform/consoles/keyboard.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"
#include "xmodem/transfer_commands.h"

namespace fs = std::filesystem;
using namespace xmodem_test;

namespace {

constexpr size_t kBlock = 128;
constexpr char kBadName = 'u';

[[noreturn]] void fail(const std::string& what) {
  std::cerr << what << "\n";
  std::abort();
}

// The fuzz input, read from the front; 0 once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(size_t n) {
    std::string out;
    while (n-- > 0 && !empty()) out.push_back(char(byte()));
    return out;
  }
};

struct Mode {
  uint16_t transfer;  // TransferMode
  bool crc;
  bool honest;
  bool batch() const { return transfer != uint16_t(TransferMode::XMODEM); }
  bool tovrin() const { return transfer == uint16_t(TransferMode::Tovrin); }
};

// MODEM7 name exchange steps of the sender for an 11-character form, each
// said on the receiver's next byte: ACK and the first character (on its
// NAK), the others and SUB (on its ACKs), the confirmation (on its sum).
std::vector<std::string> name_steps(const std::string& form) {
  std::vector<std::string> steps;
  steps.push_back(std::string(1, ACK) + form.substr(0, 1));
  for (size_t i = 1; i < form.size(); ++i) steps.push_back(form.substr(i, 1));
  steps.push_back(std::string(1, SUB));
  steps.push_back(std::string(1, ACK));
  return steps;
}

// ---- the free peer --------------------------------------------------------

std::vector<std::string> free_steps(Input& in, const Mode& mode) {
  std::vector<std::string> steps;
  while (!in.empty()) {
    const uint8_t op = in.byte();
    switch (op % 8) {
      case 0: steps.push_back(in.bytes(in.byte() % 40)); break;
      case 1:
      case 2: {
        const uint8_t number = in.byte();
        std::string frame = block(number, in.bytes(in.byte() % (kBlock + 1)), mode.crc);
        if (op % 8 == 2) {
          const size_t where = in.byte() % frame.size();
          frame[where] = char(frame[where] ^ (in.byte() | 1));
        }
        steps.push_back(frame);
        break;
      }
      case 3: steps.push_back(std::string(1, EOT)); break;
      case 4: {
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= uint32_t(in.byte()) << (8 * i);
        const uint16_t time = uint16_t(in.byte() | in.byte() << 8);
        const uint16_t date = uint16_t(in.byte() | in.byte() << 8);
        steps.push_back(tovrin_header(size, in.bytes(in.byte() % 16), time, date));
        break;
      }
      case 5: {
        std::string form = in.bytes(11);
        form.resize(11, ' ');
        for (const std::string& s : name_steps(form)) steps.push_back(s);
        break;
      }
      case 6: steps.push_back(""); break;  // no answer to this byte
      case 7:  // the other block check
        steps.push_back(block(in.byte(), in.bytes(kBlock), !mode.crc));
        break;
    }
  }
  return steps;
}

// Each 128 bytes of the file, in order, the data of a block numbered in
// sequence that passed the receiver's check somewhere in `said`, each later
// than the one before.
void check_from_good_blocks(const std::string& file, const std::string& said, const Mode& mode,
                            bool header_seen) {
  const size_t frame_bytes = 3 + kBlock + (mode.crc ? 2 : 1);
  size_t from = 0;
  for (size_t part = 0; part * kBlock < file.size(); ++part) {
    const std::string data = file.substr(part * kBlock, kBlock);
    if (data.size() < kBlock && !header_seen) fail("a part block without a Tovrin header");
    const uint8_t number = uint8_t(part + 1);
    bool found = false;
    for (size_t p = from; p + frame_bytes <= said.size() && !found; ++p) {
      if (said[p] != SOH || uint8_t(said[p + 1]) != number) continue;
      const std::string frame = said.substr(p, frame_bytes);
      if (frame.compare(3, data.size(), data) != 0) continue;
      if (frame != block(number, frame.substr(3, kBlock), mode.crc)) continue;
      found = true;
      from = p + 1;
    }
    if (!found) fail("block " + std::to_string(part + 1) + " of a received file passed no check");
  }
}

// ---- the honest sender ----------------------------------------------------

// Noise that cannot pass for the start of a block or for an EOT: such
// bytes could make up, with the frame after them, a block that passes its
// check (a weakness of the protocol, not of the receiver).
std::string noise(std::string bytes) {
  for (char& c : bytes)
    if (c == SOH || c == SYN || c == EOT) c = char(c ^ 0x40);
  return bytes;
}

// What the line does to the sender's frames, one plan byte per frame sent.
struct Line {
  Input& plan;
  std::string carry(std::string frame) {
    if (plan.empty()) return frame;
    switch (plan.byte() % 4) {
      case 0: return frame;
      case 1: {
        const size_t where = plan.byte() % frame.size();
        frame[where] = char(frame[where] ^ (plan.byte() | 1));
        return frame;
      }
      case 2: return "";  // lost
      default: return noise(plan.bytes(plan.byte() % 8)) + frame;
    }
  }
};

class HonestSender {
 public:
  HonestSender(rig::Rig& rig, const Mode& mode, std::string form, std::string file, Input& plan)
      : rig_(rig), mode_(mode), form_(std::move(form)), file_(std::move(file)), line_{plan} {
    const size_t blocks = (file_.size() + kBlock - 1) / kBlock;
    for (size_t n = 0; n < blocks; ++n)
      frames_.push_back(block(uint8_t(n + 1), file_.substr(n * kBlock, kBlock), mode.crc));
    state_ = mode.batch() ? State::name_start : State::data_start;
    rig_.peer().on_byte = [this](uint8_t b) { on_byte(char(b)); };
  }
  bool eot_acknowledged = false;
  bool batch_ended = false;

 private:
  enum class State { name_start, name_chars, name_sum, data_start, header, block, eot, end_batch, done };

  void say(const std::string& bytes) { rig_.peer().say(bytes); }
  unsigned name_sum() const {
    unsigned sum = SUB;
    for (char c : form_) sum += uint8_t(c);
    return sum & 0xFF;
  }
  // The frame now due, as the line delivers it.
  void send_current() {
    if (state_ == State::header) say(line_.carry(tovrin_header(uint32_t(file_.size()), "", 0, 0)));
    else if (state_ == State::block) say(line_.carry(frames_[next_]));
    else if (state_ == State::eot) say(line_.carry(std::string(1, EOT)));
  }
  void start_data() {
    state_ = mode_.tovrin() ? State::header : next_ < frames_.size() ? State::block : State::eot;
    send_current();
  }
  void advance() {
    if (state_ == State::block) ++next_;
    state_ = next_ < frames_.size() ? State::block : State::eot;
    send_current();
  }

  void on_byte(char c) {
    switch (state_) {
      case State::name_start:
        if (c == NAK) {
          say(std::string(1, ACK) + form_[0]);
          name_at_ = 1;
          state_ = State::name_chars;
        }
        return;
      case State::name_chars:
        if (c != ACK) {
          state_ = State::name_start;
          return on_byte(c);
        }
        if (name_at_ < form_.size()) {
          say(std::string(1, form_[name_at_++]));
        } else {
          say(std::string(1, SUB));
          state_ = State::name_sum;
        }
        return;
      case State::name_sum:
        if (uint8_t(c) == name_sum()) {
          say(std::string(1, ACK));
          state_ = State::data_start;
        } else {
          say(std::string(1, kBadName));
          state_ = State::name_start;
        }
        return;
      case State::data_start:
        if (c == NAK || c == 'C') start_data();
        return;
      case State::header:
      case State::block:
        if (c == ACK) advance();
        else if (c == NAK || c == 'C') send_current();
        return;
      case State::eot:
        if (c == ACK) {
          eot_acknowledged = true;
          state_ = mode_.batch() ? State::end_batch : State::done;
        } else if (c == NAK || c == 'C') {
          send_current();
        }
        return;
      case State::end_batch:
        if (c == NAK) {
          say(std::string(1, ACK) + std::string(1, EOT));
          batch_ended = true;
          state_ = State::done;
        }
        return;
      case State::done: return;
    }
  }

  rig::Rig& rig_;
  Mode mode_;
  std::string form_;
  std::string file_;
  Line line_;
  std::vector<std::string> frames_;
  State state_;
  size_t name_at_ = 0;
  size_t next_ = 0;
};

// ---- names ----------------------------------------------------------------

bool dos_name_char(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  if (c >= 0x80) return true;
  return std::string("!#$%&'()-@^_`{}~").find(char(c)) != std::string::npos;
}

// NAME.EXT: 1 to 8 name characters, a dot and 1 to 3 more, or none; no
// device. (Lower case would be another file to the host.)
bool safe_dos_name(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!dos_name_char(uint8_t(c))) return false;
  static const char* const kDevices[] = {"CON",  "AUX",  "PRN",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* d : kDevices)
    if (base == d) return false;
  return true;
}

// The files the receive left, each checked for where and how it is named.
std::vector<fs::path> received_files(const fs::path& drive, const Mode& mode) {
  std::vector<fs::path> files;
  const fs::path into = mode.batch() ? drive / "SUB" : drive;
  for (const auto& entry : fs::recursive_directory_iterator(drive)) {
    if (entry.is_directory() && entry.path() == drive / "SUB") continue;
    const std::string name = entry.path().filename().string();
    if (entry.path().parent_path() != into || !entry.is_regular_file())
      fail("received into the wrong place: " + entry.path().string());
    if (!safe_dos_name(name)) fail("received file named [" + name + "]");
    files.push_back(entry.path());
  }
  if (!mode.batch() && files.size() > 1) fail("XMODEM received more than its one file");
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Input in{data + 1, size - 1};
  static constexpr TransferMode kModes[] = {TransferMode::XMODEM, TransferMode::MODEM7,
                                            TransferMode::Tovrin, TransferMode::Tovrin};
  const Mode mode{uint16_t(kModes[data[0] % 4]), (data[0] & 4) != 0, (data[0] & 8) != 0};

  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600},
                            {patch_offset::transfer_mode, mode.transfer},
                            {patch_offset::use_crc, uint16_t(mode.crc)}}});
  const fs::path drive = rig.drive_dir();
  if (mode.batch()) fs::create_directory(drive / "SUB");
  // Every "Keep trying?" is answered no, so that a silent peer ends it.
  Watcher watcher(rig, std::string(50, 'n'));

  std::string said;  // everything the free peer said, in order
  std::vector<std::string> steps;
  std::unique_ptr<HonestSender> honest;
  std::string sent_file;
  if (mode.honest) {
    std::string form = in.bytes(11);
    form.resize(11, ' ');
    sent_file = in.bytes(in.byte() * 4);
    honest = std::make_unique<HonestSender>(rig, mode, form, sent_file, in);
  } else {
    steps = free_steps(in, mode);
    for (const std::string& s : steps) said += s;
  }

  rig.run([&] {
    // The free peer answers from the command on: the byte start-up sends
    // leaves the line first.
    delay_10ms(5);
    if (!mode.honest)
      rig.peer().on_byte = [&rig, &steps, next = size_t(0)](uint8_t) mutable {
        if (next < steps.size()) {
          rig.peer().say(steps[next++]);
        } else if (next++ == steps.size()) {
          // Out of steps: the user gives up rather than wait for the tries.
          rig.machine().keyboard().push_key(settings.escape_key, 0);
        }
      };
    xmodem_receive_command(mode.batch() ? "SUB" : "GOT.DAT");
    delay_10ms(10);  // the last acknowledgement leaves the line
  }, 3000);

  const std::vector<fs::path> files = received_files(drive, mode);
  if (mode.honest) {
    if (!honest->eot_acknowledged) return 0;
    if (mode.batch() && files.size() != 1) fail("the file sent is not the one file received");
    if (files.empty()) fail("an acknowledged EOT without a file");
    std::string expected = sent_file;
    if (!mode.tovrin()) expected.resize((expected.size() + kBlock - 1) / kBlock * kBlock, SUB);
    if (read_file(files[0].string()) != expected) fail("the acknowledged file differs from the one sent");
    return 0;
  }
  bool header_seen = false;
  for (size_t p = 0; p + 132 <= said.size() && !header_seen; ++p)
    header_seen = said[p] == SYN && said[p + 1] == 0 && said.substr(p, 132) ==
                  block(0, said.substr(p + 3, kBlock), false, SYN);
  for (const fs::path& f : files) check_from_good_blocks(read_file(f.string()), said, mode, header_seen);
  return 0;
}
