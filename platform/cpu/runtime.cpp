// rt:: on the C runtime of the machine that is running the program.
#include "platform/cpu/runtime.h"

#include "platform/cpu/c_runtime.h"

namespace rt {

uint32_t memory_available() {
  platform::CRuntime* runtime = platform::CRuntime::current();
  return runtime ? runtime->memory_available() : 0;
}

uint8_t* take_block(uint32_t size) {
  platform::CRuntime* runtime = platform::CRuntime::current();
  return runtime ? runtime->take_block(size) : nullptr;
}

}  // namespace rt
