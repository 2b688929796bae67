// A loop-back plug: every byte sent comes back.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/cables/line_endpoint.h"

namespace host {

class LoopEndpoint : public platform::LineEndpoint {
 public:
  void send(uint8_t byte) override { looped_.push_back(byte); }
  int receive() override;

 private:
  std::deque<uint8_t> looped_;
};

}  // namespace host
