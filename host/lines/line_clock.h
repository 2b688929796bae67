// The machine's virtual clock as the host-side lines see it. Lines are
// opened before the machine exists, so they hold this and the run points
// it at the machine once there is one; until then the time is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace host {

class LineClock {
 public:
  int64_t now_ns() const { return source_ ? source_() : 0; }
  void follow(std::function<int64_t()> source) { source_ = std::move(source); }

 private:
  std::function<int64_t()> source_;
};

}  // namespace host
