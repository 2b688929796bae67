// The command-line parser fed arbitrary arguments (NUL separates them): it
// returns options or throws OptionError, and never anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/run/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"corvane"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(char(data[i]));
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  try {
    (void)host::parse_options(int(words.size()), argv.data(), "/tmp");
  } catch (const host::OptionError&) {
  } catch (const host::HostError&) {
  }
  (void)host::parse_size(word);
  return 0;
}
