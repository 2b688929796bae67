// The key-script parser fed arbitrary text: it returns steps or throws
// HostError, and never anything else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/host_error.h"
#include "host/run/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    (void)host::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const host::HostError&) {
  }
  return 0;
}
