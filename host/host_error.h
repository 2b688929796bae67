// A failure of the host side that ends the run before (or instead of) the
// machine: a bad option, an endpoint that cannot be reached, a missing
// directory or device. The message is one line, without the program's name.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace host
