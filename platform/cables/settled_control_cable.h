// A serial cable whose far end hears DTR and RTS only once they have held
// for a moment, as a modem does: a drop of a few microseconds (an 8251 being
// set up passes through commands with DTR off) hangs nothing up. Data,
// break and speed pass at once.
#pragma once

#include <cstdint>

#include "platform/cpu/scheduler.h"
#include "platform/cables/line_endpoint.h"

namespace platform {

class SettledControlCable final : public LineEndpoint {
 public:
  static constexpr int64_t kSettle_ns = 1'000'000;

  explicit SettledControlCable(Scheduler& scheduler)
      : settle_timer_(scheduler, [this] { pass_on(); }) {}

  // The far end; the lines it hears start from `dtr` and `rts` low.
  void attach(LineEndpoint* far_end) {
    far_end_ = far_end;
    settle_timer_.cancel();
    dtr_ = rts_ = heard_dtr_ = heard_rts_ = false;
  }

  void send(uint8_t byte) override {
    if (far_end_) far_end_->send(byte);
  }
  int receive() override { return far_end_ ? far_end_->receive() : -1; }
  void set_dtr(bool raised) override { change(dtr_, raised); }
  void set_rts(bool raised) override { change(rts_, raised); }
  void set_break(bool on) override {
    if (far_end_) far_end_->set_break(on);
  }
  void set_speed(uint32_t bits_per_second) override {
    if (far_end_) far_end_->set_speed(bits_per_second);
  }
  int poll_fd() const override { return far_end_ ? far_end_->poll_fd() : -1; }

 private:
  void change(bool& line, bool value) {
    line = value;
    settle_timer_.arm_after(kSettle_ns);
  }
  void pass_on() {
    if (!far_end_) return;
    if (dtr_ != heard_dtr_) far_end_->set_dtr(heard_dtr_ = dtr_);
    if (rts_ != heard_rts_) far_end_->set_rts(heard_rts_ = rts_);
  }

  Timer settle_timer_;
  LineEndpoint* far_end_ = nullptr;
  bool dtr_ = false, rts_ = false;
  bool heard_dtr_ = false, heard_rts_ = false;
};

}  // namespace platform
