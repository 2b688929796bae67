// A serial cable that carries only a UART's data lines (and its speed) to
// the far end: on a machine whose connector takes DTR, RTS and break from
// another device, the UART's own modem-control and break pins reach
// nothing.
#pragma once

#include "platform/cables/line_endpoint.h"

namespace platform {

class DataLinesCable final : public LineEndpoint {
 public:
  void attach(LineEndpoint* far_end) { far_end_ = far_end; }

  void send(uint8_t byte) override {
    if (far_end_) far_end_->send(byte);
  }
  int receive() override { return far_end_ ? far_end_->receive() : -1; }
  void set_speed(uint32_t bits_per_second) override {
    if (far_end_) far_end_->set_speed(bits_per_second);
  }
  int poll_fd() const override { return far_end_ ? far_end_->poll_fd() : -1; }

 private:
  LineEndpoint* far_end_ = nullptr;
};

}  // namespace platform
