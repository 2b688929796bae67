// DOS's console input on a machine whose keys DOS delivers (direct console
// input): the keys typed, in order. A plain key is its character; what an
// extended key (character 0 and a PC scan code, as the host types it)
// becomes is the machine's own: `extended_key` gives its bytes (0 and the
// machine's key code, or an escape sequence), or none for a key the
// machine's keyboard lacks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/consoles/keyboard.h"

namespace platform {

class ConsoleInput final : public Keyboard {
 public:
  static constexpr size_t kCapacity = 64;  // bytes

  using ExtendedKey = std::function<std::string(uint8_t scan_code)>;
  explicit ConsoleInput(ExtendedKey extended_key) : extended_key_(std::move(extended_key)) {}

  bool push_key(uint8_t character, uint8_t scan_code) override;
  bool empty() const override { return bytes_.empty(); }

  // The next key as DOS's console input takes it: a character, or an
  // extended key's code in the high byte with 0 in the low; -1 when none
  // is waiting.
  int take();
  void reset() { bytes_.clear(); }

 private:
  ExtendedKey extended_key_;
  std::deque<uint8_t> bytes_;
};

}  // namespace platform
