// What a DOS C runtime does for the program around main(): the program
// segment prefix with the command tail, argc/argv split from that tail, and
// the memory above the program's image, from which the program takes its
// buffers (rt::memory_available, rt::take_block).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FarMemory;

class CRuntime {
 public:
  static constexpr uint16_t kPspSegment = 0x0FF0;  // the program's code follows at 1000h
  static constexpr uint16_t kPspTail = 0x80;       // length byte, text, CR
  static constexpr size_t kMaxTailLength = 126;
  static constexpr const char* kProgramPath = "C:\\CORVANE.EXE";

  // A new run: `memory_bytes` free, nothing taken, the tail in the PSP
  // and split into argv.
  void start(FarMemory& memory, uint32_t memory_bytes, const std::string& command_tail);
  // The run is over: the blocks taken go back.
  void finish();

  int argc() const { return int(argv_.size()) - 1; }
  char** argv() { return argv_.data(); }

  uint32_t memory_available() const { return memory_bytes_ - taken_bytes_; }
  uint8_t* take_block(uint32_t size);

  // The runtime rt:: acts on on this thread, nullptr when no program runs.
  static CRuntime* current();
  class MadeCurrent {
   public:
    explicit MadeCurrent(CRuntime& runtime);
    ~MadeCurrent();
    MadeCurrent(const MadeCurrent&) = delete;
    MadeCurrent& operator=(const MadeCurrent&) = delete;

   private:
    CRuntime* previous_ = nullptr;
  };

 private:
  void write_psp(FarMemory& memory, const std::string& tail);
  void split_arguments(const std::string& tail);

  uint32_t memory_bytes_ = 0;
  uint32_t taken_bytes_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<std::string> words_;
  std::vector<char*> argv_{nullptr};
};

}  // namespace platform
