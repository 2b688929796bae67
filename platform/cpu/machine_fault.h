// A fatal error of the stand-in machine itself: the program did something
// that has no defined outcome on the machine (an interrupt through a vector
// that points at no code, a platform call with no machine running). Thrown
// out of the platform call; the machine's run() catches it, reports it and
// ends the run.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

struct MachineFault : std::runtime_error {
  explicit MachineFault(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace platform
