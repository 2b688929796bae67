// DOS path and name handling fed arbitrary text, on a drive holding a
// subdirectory and a symlink that leads out of it. Whatever the text,
// a located directory lies inside the drive, and a parsed name reads back
// as the name it came from.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/drive_set.h"

namespace fs = std::filesystem;
using namespace platform::dos;

namespace {

// C: with SUB\DEEP, a file, and OUT, a symlink to the directory above C:.
std::string make_drive() {
  char pattern[] = "/tmp/corvane-fuzz-XXXXXX";
  const std::string top = mkdtemp(pattern);
  const fs::path root = fs::path(top) / "c";
  fs::create_directories(root / "SUB" / "DEEP");
  std::ofstream(root / "SUB" / "FILE.TXT") << "x";
  std::ofstream(fs::path(top) / "SECRET.TXT") << "x";
  fs::create_directory_symlink(top, root / "OUT");
  fs::create_directory_symlink(root / "SUB", root / "LINK");
  return root.string();
}

void fail(const std::string& what, std::string_view text) {
  std::cerr << what << " for [" << text << "]\n";
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = make_drive();
  static DriveSet drives({{'C', root, 0}}, 'C');
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Located located = drives.locate(text);
  if (located.location) {
    const Location& where = *located.location;
    if (where.drive == nullptr || !where.drive->contains(where.dir)) fail("outside the drive: " + where.dir, text);
    const std::string canonical = fs::weakly_canonical(where.dir).string();
    if (canonical != root && canonical.rfind(root + "/", 0) != 0) fail("outside the root: " + canonical, text);
  }

  if (std::optional<FcbName> name = parse_name(text)) {
    const std::string shown = display_name(*name);
    std::optional<FcbName> again = parse_name(shown);
    if (!again || !(*again == *name)) fail("name does not read back: " + shown, text);
    if (shown.find('/') != std::string::npos || shown.find('\\') != std::string::npos) fail("separator in a name", text);
  }
  if (std::optional<FcbName> pattern = parse_pattern(text)) {
    (void)pattern_matches(*pattern, dot_name());
  }
  (void)host_name_as_dos(text);
  // Any host name's alias is a DOS name that reads back the same.
  for (unsigned number : {1u, 10u, 9999999u}) {
    std::optional<FcbName> alias = alias_name(alias_stem(text), number);
    std::optional<FcbName> again = alias ? parse_name(display_name(*alias)) : std::nullopt;
    if (!again || !(*again == *alias)) fail("alias does not read back", text);
  }
  return 0;
}
