// The end of a MODEM7 batch as the receiver sees it: EOT where a name
// should start. One flipped bit turns the ACK in front of a name (0x06)
// into EOT, and line noise can turn a name character into one or put one
// in front, or a block's byte may be read where a name should start: the
// receiver must not end the batch, with "All files received", while the
// sender still has a file to send. A genuine end must still end it at
// once, or within a few seconds for a sender that says EOT only once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"

namespace {

using namespace xmodem_test;

constexpr char kBadName = 'u';
const std::string kData = "one file of the batch";
const std::string kPadded = kData + std::string(128 - kData.size(), SUB);

// What the line does to the sender's first name attempt. The last loses
// the sender's ACK of the name's checksum: the sender goes on to the data,
// here a block of EOT bytes, while the receiver asks for the name again.
enum class Lapse { none, ack_as_eot, first_character_as_eot, eot_before_ack, checksum_ack_lost };
const char* const kLapseNames[] = {"a clean line", "the ACK read as EOT",
                                   "the first character read as EOT", "an EOT before the ACK",
                                   "the checksum's ACK lost"};

// What the sender does when a name character is answered with anything
// but ACK, or not answered within a second: each MODEM7 sender goes back
// to waiting for NAK, this one saying the bad-name byte first, that one
// saying nothing, a third starting the name again at once on a NAK.
enum class Reaction { bad_name_byte, silent, restart_on_nak };
const char* const kReactionNames[] = {"says u", "says nothing", "starts again on NAK"};
// How the sender ends the batch when the receiver asks for the next name;
// the last answers every later NAK the same way.
enum class BatchEnd { ack_eot, ack_eot_eot, eot, ack_eot_each_time };

// A MODEM7 sender of one file, with its own one-second time-outs.
class Modem7Sender {
 public:
  Modem7Sender(rig::Rig& rig, Lapse lapse, Reaction reaction, BatchEnd end)
      : rig_(rig),
        lapse_(lapse),
        reaction_(reaction),
        end_(end),
        form_(modem7_form("DATA.BIN")),
        data_(lapse == Lapse::checksum_ack_lost ? std::string(128, EOT) : kData) {
    rig_.peer().on_byte = [this](uint8_t byte) { on_byte(char(byte)); };
  }
  ~Modem7Sender() { *alive_ = false; }

  double ended_at = -1;     // when the end of the batch went out
  std::string after_end;    // what the receiver said after it

 private:
  enum class State { name_wait_nak, name_chars, name_wait_sum, wait_start, wait_ack, wait_eot_ack,
                     wait_last_nak, done };

  void say(std::string bytes) { rig_.peer().say(bytes); }
  void say_end() {
    say(end_ == BatchEnd::ack_eot_eot ? std::string{ACK, EOT, EOT}
        : end_ == BatchEnd::eot       ? std::string{EOT}
                                      : std::string{ACK, EOT});
  }

  void start_name() {
    ++attempts_;
    at_ = 0;
    sum_ = uint8_t(form_[0]);
    std::string first = {ACK, form_[0]};
    if (attempts_ == 1) {
      if (lapse_ == Lapse::ack_as_eot) first[0] = EOT;
      if (lapse_ == Lapse::first_character_as_eot) first[1] = EOT;
      if (lapse_ == Lapse::eot_before_ack) first.insert(0, 1, EOT);
    }
    say(first);
    state_ = State::name_chars;
    answer_within_a_second();
  }

  void answer_within_a_second() {
    const int armed = ++timer_;
    rig_.at(rig_.now() + 1.0, [this, armed, alive = alive_] {
      if (*alive && armed == timer_) wrong_answer();
    });
  }

  void wrong_answer() {
    ++timer_;
    if (reaction_ == Reaction::bad_name_byte) say(std::string(1, kBadName));
    state_ = State::name_wait_nak;
  }

  void on_byte(char c) {
    switch (state_) {
      case State::name_wait_nak:
        if (c == NAK) start_name();
        return;
      case State::name_chars:
        if (c == NAK && reaction_ == Reaction::restart_on_nak) return start_name();
        if (c != ACK) return wrong_answer();
        if (++at_ < form_.size()) {
          sum_ += uint8_t(form_[at_]);
          say(std::string(1, form_[at_]));
        } else {
          sum_ += uint8_t(SUB);
          say(std::string(1, SUB));
          state_ = State::name_wait_sum;
        }
        answer_within_a_second();
        return;
      case State::name_wait_sum:
        if (uint8_t(c) != (sum_ & 0xFF)) return wrong_answer();
        ++timer_;
        if (lapse_ != Lapse::checksum_ack_lost) say(std::string(1, ACK));
        state_ = State::wait_start;
        return;
      case State::wait_start:
        if (c != 'C' && c != NAK) return;
        crc_ = c == 'C';
        say(block(1, data_, crc_));
        state_ = State::wait_ack;
        return;
      case State::wait_ack:
        // What came while the block went out is gone.
        if (rig_.peer().waiting() > 0) return;
        if (c == NAK) say(block(1, data_, crc_));
        if (c != ACK) return;
        say(std::string(1, EOT));
        state_ = State::wait_eot_ack;
        return;
      case State::wait_eot_ack:
        if (c == NAK) say(std::string(1, EOT));
        if (c == ACK) state_ = State::wait_last_nak;
        return;
      case State::wait_last_nak:
        if (c != NAK) return;
        say_end();
        ended_at = rig_.now();
        state_ = State::done;
        return;
      case State::done:
        after_end += c;
        if (c == NAK && end_ == BatchEnd::ack_eot_each_time) say_end();
        return;
    }
  }

  rig::Rig& rig_;
  const Lapse lapse_;
  const Reaction reaction_;
  const BatchEnd end_;
  const std::string form_;
  const std::string data_;
  State state_ = State::name_wait_nak;
  int attempts_ = 0;
  size_t at_ = 0;
  unsigned sum_ = 0;
  bool crc_ = false;
  int timer_ = 0;  // a time-out armed earlier than this one is void
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct Outcome {
  double shown_at = -1;  // "All files received"
  bool gave_up = false;  // "Can't get the filename"
  std::string file;
  double ended_at = -1;
  std::string after_end;
};

Outcome receive_batch(Lapse lapse, Reaction reaction, BatchEnd end) {
  rig::Rig rig({.patches = {{patch_offset::baud_rate, 9600},
                            {patch_offset::transfer_mode, 2},
                            {patch_offset::use_crc, 1}}});
  Modem7Sender sender(rig, lapse, reaction, end);
  rig.type(1.0, "\x1br");
  rig.type(1.5, "*\r");
  Watcher watcher(rig, "n");
  Outcome o;
  rig.boot_until([&] {
    if (o.shown_at < 0 && rig.row(1).find("All files received") != std::string::npos)
      o.shown_at = rig.now();
    o.gave_up = watcher.saw("Can't get the filename");
    return o.gave_up || (o.shown_at >= 0 && rig.now() >= o.shown_at + 5);
  }, 300);
  o.file = read_file(rig.drive_dir() + "/DATA.BIN");
  o.ended_at = sender.ended_at;
  o.after_end = sender.after_end;
  return o;
}

TEST(Modem7BatchEnd, AnEotMadeByNoiseDoesNotEndTheBatch) {
  for (Lapse lapse : {Lapse::ack_as_eot, Lapse::first_character_as_eot, Lapse::eot_before_ack}) {
    for (Reaction reaction : {Reaction::bad_name_byte, Reaction::silent, Reaction::restart_on_nak}) {
      const std::string what = std::string(kLapseNames[int(lapse)]) + ", the sender " +
                               kReactionNames[int(reaction)];
      const Outcome o = receive_batch(lapse, reaction, BatchEnd::ack_eot);
      EXPECT_EQ(o.file, kPadded) << what;
      ASSERT_GE(o.ended_at, 0) << what << ": the sender got to the end of its batch";
      EXPECT_GT(o.shown_at, o.ended_at) << what << ": the batch ended after its file";
    }
  }
}

TEST(Modem7BatchEnd, BlocksWhereANameShouldBeAreNoEnd) {
  // The name exchange cannot come right again: the receiver gives up.
  const Outcome o = receive_batch(Lapse::checksum_ack_lost, Reaction::bad_name_byte, BatchEnd::ack_eot);
  EXPECT_TRUE(o.gave_up);
  EXPECT_LT(o.shown_at, 0) << "no end of the batch";
}

TEST(Modem7BatchEnd, TheSendersEndStillEndsTheBatchPromptly) {
  struct Case {
    const char* what;
    BatchEnd end;
    double within_s;  // from the end's EOT to "All files received"
  };
  // A sender that says EOT twice is answered by nothing more, nor is one
  // that answers the receiver's next NAK with its end again; after a
  // single EOT the receiver makes sure that no name is under way.
  const Case cases[] = {{"ACK EOT", BatchEnd::ack_eot, 4.0},
                        {"EOT alone", BatchEnd::eot, 4.0},
                        {"ACK EOT to every NAK", BatchEnd::ack_eot_each_time, 1.0},
                        {"ACK EOT EOT", BatchEnd::ack_eot_eot, 0.5}};
  for (const Case& c : cases) {
    const Outcome o = receive_batch(Lapse::none, Reaction::bad_name_byte, c.end);
    EXPECT_EQ(o.file, kPadded) << c.what;
    ASSERT_GE(o.ended_at, 0) << c.what;
    ASSERT_GE(o.shown_at, o.ended_at) << c.what;
    EXPECT_LE(o.shown_at - o.ended_at, c.within_s) << c.what;
    if (c.end == BatchEnd::ack_eot_eot) {
      EXPECT_EQ(o.after_end, "") << c.what;
    }
  }
}

}  // namespace
