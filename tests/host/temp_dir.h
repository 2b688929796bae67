// A temporary directory for one test, removed with what it holds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host_test {

class TempDir {
 public:
  // mkdtemp fills in the X's in place, so it needs a writable buffer and not a literal.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-host-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error_code, a file system error while removing is reported there and not thrown out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as empty.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace host_test
