// The XMODEM receiver on a noisy line: a sender that answers ACK and NAK as
// a real one does, with seeded damage to its frames on the way (a flipped
// bit anywhere in the frame, a lost byte, a frame sent twice). Whatever the
// damage, the file that arrives is the file that was sent.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/settings.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using namespace xmodem_test;

class NoisySender {
 public:
  NoisySender(rig::Rig& rig, std::string data, unsigned seed, double damage)
      : rig_(rig), data_(std::move(data)), noise_(seed), damage_(damage) {
    rig_.peer().on_byte = [this](uint8_t byte) { on_byte(byte); };
  }
  int damaged = 0;

 private:
  void on_byte(uint8_t byte) {
    if (!started_) {
      if (byte != 'C' && byte != NAK) return;
      started_ = true;
      crc_ = byte == 'C';
    } else if (byte == ACK) {
      ++next_;
    } else if (byte != NAK && byte != 'C') {
      return;
    }
    send_current();
  }

  void send_current() {
    const size_t blocks = (data_.size() + 127) / 128;
    if (size_t(next_) > blocks) return rig_.peer().say(std::string(1, EOT));
    std::string frame = block(uint8_t(next_), data_.substr(size_t(next_ - 1) * 128, 128), crc_);
    if (std::uniform_real_distribution<double>(0, 1)(noise_) < damage_) {
      ++damaged;
      const size_t at = std::uniform_int_distribution<size_t>(0, frame.size() - 1)(noise_);
      switch (std::uniform_int_distribution<int>(0, 3)(noise_)) {
        case 0: frame[at] = char(frame[at] ^ (1 << (noise_() % 8))); break;
        case 1: frame.erase(at, 1); break;
        case 2: frame.insert(at, 1, char(noise_() & 0xFF)); break;
        default: frame.resize(at); break;
      }
    }
    rig_.peer().say(frame);
  }

  rig::Rig& rig_;
  std::string data_;
  std::mt19937 noise_;
  double damage_;
  bool started_ = false;
  bool crc_ = true;
  int next_ = 1;
};

TEST(XmodemNoise, DamagedFramesAreResentUntilTheFileIsWhole) {
  std::string data;
  std::mt19937 content(99);
  for (int i = 0; i < 3000; ++i) data += char(content() & 0xFF);
  for (uint16_t use_crc : {1, 0}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600},
                                {patch_offset::transfer_mode, 3},
                                {patch_offset::use_crc, use_crc}}});
      NoisySender sender(rig, data, seed, 0.2);
      rig.type(1.0, "\x1br");
      rig.type(1.5, "noisy.dat\r");
      run_until_shown(rig, "Transfer complete", 900);
      const std::string got = read_file(rig.drive_dir() + "/NOISY.DAT");
      ASSERT_GE(got.size(), data.size()) << "crc " << use_crc << ", seed " << seed;
      EXPECT_EQ(got.substr(0, data.size()), data) << "crc " << use_crc << ", seed " << seed;
      EXPECT_EQ(got.substr(data.size()), std::string(got.size() - data.size(), SUB));
      EXPECT_GT(sender.damaged, 0) << "the line did damage frames";
    }
  }
}

}  // namespace
