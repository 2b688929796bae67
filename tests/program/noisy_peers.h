// Far ends that stand a noisy line, for the transfer campaigns: each reacts
// to what it hears as a careful real peer does (answers read once its own
// frame is out, damaged frames refused after the line has gone quiet,
// time-outs and retries), so that every fault the noise causes is the
// program's to survive. The noise itself is host::NoisyLine between COM1
// and the rig's peer, both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/lines/line_noise.h"
#include "rig/rig.h"

namespace noisy_test {

// The cable for RigOptions::com1_cable: the rig's peer behind the noise.
rig::RigOptions::Cable noisy_cable(const host::NoiseSettings& noise);

// What one side of a transfer keeps of it.
struct FarFile {
  std::string name;  // as the name exchange or the header carried it
  std::string data;  // every accepted block or packet's data, in order
  bool ended = false;  // the end of the file came
};

// Something every far end does: react to bytes, and look at the clock
// every tenth of a second for its time-outs.
class FarEnd {
 public:
  explicit FarEnd(rig::Rig& rig);
  virtual ~FarEnd() { *alive_ = false; }
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;
  bool gave_up = false;  // its own retries ran out

 protected:
  virtual void on_byte(uint8_t byte) = 0;
  virtual void on_tick() = 0;
  void say(const std::string& bytes);
  // `action` at virtual time t, unless this far end has gone by then.
  void later(double t, std::function<void()> action);
  bool talking() const { return rig_.peer().waiting() > 0; }
  // Seconds since the line was last busy either way.
  double quiet_s() const;
  void heard() { heard_at_ = rig_.now(); }

  rig::Rig& rig_;

 private:
  void tick();
  double heard_at_ = 0;
  double talked_at_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// XMODEM, MODEM7 and Tovrin senders: one file, its name first in a batch
// (then the batch's end), a Tovrin header block before the data.
class XmodemFarSender : public FarEnd {
 public:
  XmodemFarSender(rig::Rig& rig, std::string name, std::string data, bool batch, bool header);

 private:
  enum class State { name_wait_nak, name_chars, name_wait_sum, wait_start, wait_answer,
                     eot_wait_ack, end_of_batch, done };
  void on_byte(uint8_t byte) override;
  void on_tick() override;
  void start_name();
  void send_frame();
  void retry();

  std::string name_;
  std::string form_;  // the name's 11 characters
  std::string data_;
  bool batch_, header_;
  State state_;
  bool crc_ = false;
  size_t name_at_ = 0;
  unsigned name_sum_ = 0;
  size_t frame_ = 0;  // 0: the header block; 1..: data blocks; past them: EOT
  size_t blocks_;
  int tries_ = 0;
};

// XMODEM, MODEM7 and Tovrin receivers: takes one batch (or one file) and
// keeps each file's blocks; a Tovrin header's size cuts the data.
class XmodemFarReceiver : public FarEnd {
 public:
  XmodemFarReceiver(rig::Rig& rig, bool crc, bool batch);
  std::vector<FarFile> files;
  bool batch_ended = false;

 private:
  enum class State { name_start, name_chars, name_wait_ack, data, frame, purge, done };
  void on_byte(uint8_t byte) override;
  void on_tick() override;
  void start_name();
  void start_file(const std::string& name);
  void take_frame();
  void refuse();

  bool crc_, batch_;
  State state_;
  std::string frame_, name_;
  unsigned name_sum_ = 0;
  uint8_t expected_ = 1;
  bool file_started_ = false;  // a frame of this file has come
  int64_t header_size_ = -1;
  int tries_ = 0;
};

// Kermit with a one-character check, a sender of one file and a receiver
// of one transaction. Neither asks for eighth-bit or repeat prefixes.
class KermitFarSender : public FarEnd {
 public:
  KermitFarSender(rig::Rig& rig, std::string name, std::string data, double start_s);

 private:
  void on_byte(uint8_t byte) override;
  void on_tick() override;
  void send_current();
  void take_reply(char type, int seq);

  std::vector<std::string> packets_;  // S, F, D..., Z, B
  size_t next_ = 0;
  bool started_ = false;
  double start_s_;
  std::string reply_;
  int tries_ = 0;
};

class KermitFarReceiver : public FarEnd {
 public:
  explicit KermitFarReceiver(rig::Rig& rig);
  std::vector<FarFile> files;
  bool ended = false;

 private:
  void on_byte(uint8_t byte) override;
  void on_tick() override;
  void take(char type, int seq, const std::string& data);

  std::string frame_;
  int expected_ = 0;
  std::string last_answer_;
  int tries_ = 0;
};

}  // namespace noisy_test
