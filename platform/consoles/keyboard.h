// A machine's keyboard as the host types on it: each key a character and a
// PC scan code (extended keys have character 0), queued where the machine's
// firmware or DOS reads them.
#pragma once

#include <cstdint>

namespace platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Queues a key; false (and the key lost) when the buffer is full.
  virtual bool push_key(uint8_t character, uint8_t scan_code) = 0;
  virtual bool empty() const = 0;
};

}  // namespace platform
