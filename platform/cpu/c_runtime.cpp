#include "platform/cpu/c_runtime.h"

#include "platform/cpu/far_memory.h"

namespace platform {
namespace {

thread_local CRuntime* current_runtime = nullptr;

constexpr uint8_t kIntOpcode = 0xCD, kTerminateVector = 0x20;
constexpr uint8_t kCr = 0x0D;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void CRuntime::start(FarMemory& memory, uint32_t memory_bytes, const std::string& command_tail) {
  finish();
  memory_bytes_ = memory_bytes;
  // COMMAND.COM hands over the tail with the blank that ended the program
  // name in front of it, and no more than fits in the PSP.
  std::string tail = command_tail;
  if (!tail.empty() && !is_blank(tail.front())) tail.insert(tail.begin(), ' ');
  if (tail.size() > kMaxTailLength) tail.resize(kMaxTailLength);
  write_psp(memory, tail);
  split_arguments(tail);
}

void CRuntime::finish() {
  blocks_.clear();
  taken_bytes_ = 0;
}

// The PSP starts with INT 20h (a return to its offset 0 ends the program)
// and carries the command tail at 80h: its length, the text, a CR.
void CRuntime::write_psp(FarMemory& memory, const std::string& tail) {
  memory.write8(kPspSegment, 0x00, kIntOpcode);
  memory.write8(kPspSegment, 0x01, kTerminateVector);
  memory.write8(kPspSegment, kPspTail, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) {
    memory.write8(kPspSegment, uint16_t(kPspTail + 1 + i), uint8_t(tail[i]));
  }
  memory.write8(kPspSegment, uint16_t(kPspTail + 1 + tail.size()), kCr);
}

// argv[0] is the program's path; then one word for each run of non-blanks.
void CRuntime::split_arguments(const std::string& tail) {
  words_.clear();
  words_.push_back(kProgramPath);
  size_t at = 0;
  while (at < tail.size()) {
    while (at < tail.size() && is_blank(tail[at])) ++at;
    size_t end = at;
    while (end < tail.size() && !is_blank(tail[end])) ++end;
    if (end > at) words_.push_back(tail.substr(at, end - at));
    at = end;
  }
  argv_.clear();
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
}

uint8_t* CRuntime::take_block(uint32_t size) {
  if (size > memory_available()) return nullptr;
  blocks_.push_back(std::make_unique<uint8_t[]>(size == 0 ? 1 : size));
  taken_bytes_ += size;
  return blocks_.back().get();
}

CRuntime* CRuntime::current() { return current_runtime; }

CRuntime::MadeCurrent::MadeCurrent(CRuntime& runtime) : previous_(current_runtime) {
  current_runtime = &runtime;
}
CRuntime::MadeCurrent::~MadeCurrent() { current_runtime = previous_; }

}  // namespace platform
