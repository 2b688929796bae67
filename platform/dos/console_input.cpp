#include "platform/dos/console_input.h"

namespace platform {

bool ConsoleInput::push_key(uint8_t character, uint8_t scan_code) {
  const std::string bytes = character != 0 ? std::string(1, char(character)) : extended_key_(scan_code);
  if (bytes.empty()) return true;  // a key this keyboard lacks: nothing to queue
  if (bytes_.size() + bytes.size() > kCapacity) return false;
  for (char c : bytes) bytes_.push_back(uint8_t(c));
  return true;
}

int ConsoleInput::take() {
  if (bytes_.empty()) return -1;
  const uint8_t byte = bytes_.front();
  bytes_.pop_front();
  if (byte != 0 || bytes_.empty()) return byte;
  const uint8_t code = bytes_.front();  // an extended key: 0, then its code
  bytes_.pop_front();
  return code << 8;
}

}  // namespace platform
