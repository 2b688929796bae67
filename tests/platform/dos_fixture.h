// A DOS over temporary host directories, and short forms of its calls for
// the DOS tests. Calls return AX when they succeed and minus the DOS error
// code when they fail (carry set).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_services.h"
#include "platform/cpu/far_memory.h"

namespace platform::dos_test {

namespace fs = std::filesystem;
using dos::DosError;

constexpr int failed(DosError error) { return -int(error); }

class DosFixture : public ::testing::Test {
 protected:
  DosFixture() {
    std::string base = (fs::temp_directory_path() / "corvane-dos-XXXXXX").string();
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    top_ = name.data();
    fs::create_directory(top_ / "c");
    fs::create_directory(top_ / "outside");
    boot({DriveMapping{'C', (top_ / "c").string(), 0}}, 'C');
  }
  ~DosFixture() override {
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  // A fresh DOS over the given drives (the host directories stay).
  void boot(std::vector<DriveMapping> drives, char current) {
    dos_ = std::make_unique<DosServices>(memory_, std::move(drives), current);
  }

  fs::path drive_c() const { return top_ / "c"; }

  static void put_host_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string host_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> host_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  cpu::Regs regs(uint8_t function, uint8_t al = 0) {
    cpu::Regs r;
    r.set_ah(function);
    r.set_al(al);
    return r;
  }
  int run(cpu::Regs& r) {
    dos_->call(r);
    return r.carry() ? -int(r.ax) : int(r.ax);
  }
  // 0 for success, for the calls that report nothing in AX.
  int status(cpu::Regs& r) {
    int result = run(r);
    return result < 0 ? result : 0;
  }
  int with_name(uint8_t function, uint8_t al, const std::string& name, uint16_t cx = 0) {
    cpu::Regs r = regs(function, al);
    r.cx = cx;
    r.ds_dx = const_cast<char*>(name.c_str());
    return run(r);
  }

  int create(const std::string& name, uint16_t attributes = 0) {
    return with_name(0x3C, 0, name, attributes);
  }
  int open(const std::string& name, uint8_t mode) { return with_name(0x3D, mode, name); }
  int remove(const std::string& name) { return std::min(with_name(0x41, 0, name), 0); }
  int attributes(const std::string& name) {
    cpu::Regs r = regs(0x43, 0);
    r.ds_dx = const_cast<char*>(name.c_str());
    int result = run(r);
    return result < 0 ? result : r.cx;
  }
  int set_attributes(const std::string& name, uint16_t cx) {
    return std::min(with_name(0x43, 1, name, cx), 0);
  }
  int rename(const std::string& from, const std::string& to) {
    cpu::Regs r = regs(0x56);
    r.ds_dx = const_cast<char*>(from.c_str());
    r.es_di = const_cast<char*>(to.c_str());
    return status(r);
  }
  // Searches report through the DTA: 0 for a match.
  int find_first(const std::string& pattern, uint16_t attributes) {
    return std::min(with_name(0x4E, 0, pattern, attributes), 0);
  }
  int find_next() {
    cpu::Regs r = regs(0x4F);
    return status(r);
  }
  int close(int handle) {
    cpu::Regs r = regs(0x3E);
    r.bx = uint16_t(handle);
    return status(r);
  }
  int write(int handle, std::string_view data) {
    cpu::Regs r = regs(0x40);
    r.bx = uint16_t(handle);
    r.cx = uint16_t(data.size());
    r.ds_dx = const_cast<char*>(data.data());
    return run(r);
  }
  // The bytes read, or "<error N>".
  std::string read(int handle, uint16_t count) {
    std::string buffer(count, '\0');
    cpu::Regs r = regs(0x3F);
    r.bx = uint16_t(handle);
    r.cx = count;
    r.ds_dx = buffer.data();
    int result = run(r);
    if (result < 0) return "<error " + std::to_string(-result) + ">";
    buffer.resize(size_t(result));
    return buffer;
  }
  // The new position, or minus the error code.
  int64_t seek(int handle, uint8_t method, int32_t offset) {
    cpu::Regs r = regs(0x42, method);
    r.bx = uint16_t(handle);
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(offset);
    int result = run(r);
    if (result < 0) return result;
    return (int64_t(r.dx) << 16) | r.ax;
  }
  // A file made through DOS with the given content; its handle is closed.
  void make_file(const std::string& name, std::string_view content) {
    int handle = create(name);
    ASSERT_GE(handle, 5) << name;
    ASSERT_EQ(write(handle, content), int(content.size())) << name;
    ASSERT_EQ(close(handle), 0) << name;
  }
  // The whole content of a DOS file, or "<error N>" when it cannot be opened.
  std::string dos_file(const std::string& name) {
    int handle = open(name, 0);
    if (handle < 0) return "<error " + std::to_string(-handle) + ">";
    std::string content;
    for (;;) {
      char buffer[512];
      cpu::Regs r = regs(0x3F);
      r.bx = uint16_t(handle);
      r.cx = sizeof buffer;
      r.ds_dx = buffer;
      if (run(r) <= 0) break;
      content.append(buffer, r.ax);
    }
    close(handle);
    return content;
  }

  fs::path top_;
  FarMemory memory_;
  std::unique_ptr<DosServices> dos_;
};

}  // namespace platform::dos_test
