// corvane_patch: shows or changes the installation defaults kept in the
// patch area of a built Corvane executable.
//
//   corvane_patch FILE                 show every field with its meaning
//   corvane_patch FILE NAME=VALUE ...  set fields (numbers: decimal or 0x hex;
//                                      fields with named values take the name)
//
// A value the program cannot use is refused with the field's range, and
// nothing is written unless every assignment is good.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "tools/patch_fields.h"

namespace {

using patch_tool::Field;
using patch_tool::FieldKind;

// 1 is for a file that cannot be read, recognised or written, 2 for arguments that are missing or
// refused.
constexpr int kExitTrouble = 1;
constexpr int kExitBadUsage = 2;

// The bytes that stand before the marker in every patch area.
constexpr uint8_t kBlockStart[] = {0x00, 0x00, 0xE9, 0x13, 0x02, 0x00, 0x00, 0x00, 0x00};

void complain(const std::string& message) {
  std::fprintf(stderr, "corvane_patch: %s\n", message.c_str());
}

// Returns the offset where the patch area starts. The marker text alone is not enough, as it may
// also occur elsewhere in the file: the bytes before it must match as well, and the search goes on
// until both do.
std::optional<size_t> find_block(const std::vector<uint8_t>& file) {
  const size_t marker_length = sizeof kPatchMarker;  // the NUL belongs to the field
  // Starting at the marker's own offset keeps `base` from going below zero.
  for (size_t at = patch_offset::marker; at + marker_length <= file.size(); ++at) {
    if (std::memcmp(&file[at], kPatchMarker, marker_length) != 0) continue;
    size_t base = at - patch_offset::marker;
    // The whole area must lie in the file, because show and set_field index from `base` without a
    // check of their own.
    if (base + patch_offset::size > file.size()) continue;
    if (std::memcmp(&file[base], kBlockStart, sizeof kBlockStart) == 0) return base;
  }
  return std::nullopt;
}

// The whole file, or nothing (with the reason in `error`) when it is not a
// regular file that can be read.
std::optional<std::vector<uint8_t>> read_file(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // Checked before opening, since opening a FIFO, for one, could block.
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    error = "read error";
    return std::nullopt;
  }
  return file;
}

// Low byte first, whatever the host's own order: 0x80, 0x25 is 0x2580, or 9600.
uint16_t word_at(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void show(const std::vector<uint8_t>& file, size_t base) {
  for (const Field& f : patch_tool::patch_fields()) {
    const uint8_t* p = &file[base + f.offset];
    if (f.kind == FieldKind::text) {
      // The length stops at the field's size, so a text with no NUL does not run on into the next
      // field.
      std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), f.text_size));
      std::printf("%-14s \"%s\"\n", f.name, text.c_str());
    } else {
      const uint16_t value = word_at(p);
      std::printf("%-14s %-6u %s\n", f.name, unsigned(value), patch_tool::value_meaning(f, value).c_str());
    }
  }
}

std::string field_names() {
  std::string names;
  for (const Field& f : patch_tool::patch_fields()) names += std::string(names.empty() ? "" : " ") + f.name;
  return names;
}

// Changes only the bytes in memory; patch writes them out later. The name ends at the first '=',
// so a value may contain more of them.
bool set_field(std::vector<uint8_t>& file, size_t base, const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) {
    complain("'" + assignment + "' is not NAME=VALUE");
    return false;
  }
  const std::string name = assignment.substr(0, eq);
  const std::string value = assignment.substr(eq + 1);
  const Field* f = patch_tool::field_named(name);
  if (!f) {
    complain("no field named '" + name + "' (fields: " + field_names() + ")");
    return false;
  }
  uint8_t* p = &file[base + f->offset];
  if (f->kind == FieldKind::text) {
    // One byte is kept for the closing NUL: a field of 8 bytes takes at most 7 characters.
    if (value.size() >= f->text_size) {
      complain(std::string(f->name) + " holds " + patch_tool::value_range(*f));
      return false;
    }
    // Cleared first, so that nothing of a longer old text is left behind the new one.
    std::memset(p, 0, f->text_size);
    std::memcpy(p, value.data(), value.size());
    return true;
  }
  const std::optional<uint16_t> number = patch_tool::parse_value(*f, value);
  if (!number) {
    complain(std::string(f->name) + " takes " + patch_tool::value_range(*f) + ", not '" + value + "'");
    return false;
  }
  p[0] = uint8_t(*number);
  p[1] = uint8_t(*number >> 8);
  return true;
}

// Writes a new file beside the old one and renames it into place, so the path does not name a
// half-written file. Being in the same directory keeps both on one file system, which rename
// needs.
bool write_back(const std::string& path, const std::vector<uint8_t>& file) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  const std::string temporary = path + ".patching";
  {
    // The stream has its own block so that it is closed before the file gets its mode and is
    // renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The new file starts with default permissions; without this the patched program would lose its
  // execute bits.
  chmod(temporary.c_str(), st.st_mode & 07777);
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Expects argv[1] to exist, which main has checked.
int patch(int argc, char** argv) {
  const std::string path = argv[1];
  std::string error;
  std::optional<std::vector<uint8_t>> file = read_file(path, error);
  if (!file) {
    complain("cannot read " + path + ": " + error);
    return kExitTrouble;
  }
  const std::optional<size_t> base = find_block(*file);
  if (!base) {
    complain("no patch area in " + path);
    return kExitTrouble;
  }
  if (argc == 2) {
    show(*file, *base);
    return 0;
  }
  // Assignments are applied in order, so a field named twice keeps the last value. A refused one
  // returns before write_back, leaving the file as it was.
  for (int i = 2; i < argc; ++i)
    if (!set_field(*file, *base, argv[i])) return kExitBadUsage;
  if (!write_back(path, *file)) {
    complain("cannot write " + path + ": " + std::strerror(errno));
    return kExitTrouble;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Asking for help is a success and prints to stdout; a missing file name is an error, with the
  // same text on stderr.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(argc < 2 ? stderr : stdout, "usage: corvane_patch FILE [NAME=VALUE ...]\nfields: %s\n",
                 field_names().c_str());
    return argc < 2 ? kExitBadUsage : 0;
  }
  // Turns an exception, such as running out of memory on a huge file, into a message and exit code
  // 1.
  try {
    return patch(argc, argv);
  } catch (const std::exception& failure) {
    complain(std::string("stopped: ") + failure.what());
    return kExitTrouble;
  }
}
