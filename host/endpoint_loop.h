// A loop-back plug: every byte sent comes back.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/devices/line_endpoint.h"

namespace host {

class LoopEndpoint : public platform::LineEndpoint {
 public:
  explicit LoopEndpoint(bool paced = true) : paced_(paced) {}

  void send(uint8_t byte) override { looped_.push_back(byte); }
  int receive() override;
  bool paces_itself() const override { return !paced_; }

 private:
  bool paced_;
  std::deque<uint8_t> looped_;
};

}  // namespace host
