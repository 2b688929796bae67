// corvane_patch: shows or changes the installation defaults kept in the
// patch area of a built Corvane executable.
//
//   corvane_patch FILE                 show every field
//   corvane_patch FILE NAME=VALUE ...  set fields (numbers: decimal or 0x hex)
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace {

struct Field {
  const char* name;
  uint16_t offset;
  uint16_t size;  // 2: a word; more: a NUL-padded text of that many bytes
};

constexpr Field kFields[] = {
    {"command_key", patch_offset::command_key, 2},
    {"escape_key", patch_offset::escape_key, 2},
    {"terminal_type", patch_offset::terminal_type, 2},
    {"add_linefeeds", patch_offset::add_linefeeds, 2},
    {"half_duplex", patch_offset::half_duplex, 2},
    {"so_mode", patch_offset::so_mode, 2},
    {"transfer_mode", patch_offset::transfer_mode, 2},
    {"use_crc", patch_offset::use_crc, 2},
    {"baud_rate", patch_offset::baud_rate, 2},
    {"parity", patch_offset::parity, 2},
    {"phone_file", patch_offset::phone_file, 80},
    {"com_port", patch_offset::com_port, 2},
};

// The bytes that stand before the marker in every patch area.
constexpr uint8_t kBlockStart[] = {0x00, 0x00, 0xE9, 0x13, 0x02, 0x00, 0x00, 0x00, 0x00};

std::optional<size_t> find_block(const std::vector<uint8_t>& file) {
  const size_t marker_length = sizeof kPatchMarker;  // the NUL belongs to the field
  for (size_t at = patch_offset::marker; at + marker_length <= file.size(); ++at) {
    if (std::memcmp(&file[at], kPatchMarker, marker_length) != 0) continue;
    size_t base = at - patch_offset::marker;
    if (base + patch_offset::size > file.size()) continue;
    if (std::memcmp(&file[base], kBlockStart, sizeof kBlockStart) == 0) return base;
  }
  return std::nullopt;
}

const Field* field_named(const std::string& name) {
  for (const Field& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

void show(const std::vector<uint8_t>& file, size_t base) {
  for (const Field& f : kFields) {
    const uint8_t* p = &file[base + f.offset];
    if (f.size == 2) {
      std::printf("%-14s %u\n", f.name, unsigned(p[0] | (p[1] << 8)));
    } else {
      std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), f.size));
      std::printf("%-14s \"%s\"\n", f.name, text.c_str());
    }
  }
}

bool set_field(std::vector<uint8_t>& file, size_t base, const std::string& assignment) {
  size_t eq = assignment.find('=');
  const Field* f = eq == std::string::npos ? nullptr : field_named(assignment.substr(0, eq));
  if (!f) {
    std::fprintf(stderr, "corvane_patch: not a field assignment: %s\n", assignment.c_str());
    return false;
  }
  std::string value = assignment.substr(eq + 1);
  uint8_t* p = &file[base + f->offset];
  if (f->size == 2) {
    char* end = nullptr;
    unsigned long number = std::strtoul(value.c_str(), &end, 0);
    if (value.empty() || *end != '\0' || number > 0xFFFF) {
      std::fprintf(stderr, "corvane_patch: %s needs a number from 0 to 65535, not \"%s\"\n", f->name,
                   value.c_str());
      return false;
    }
    p[0] = uint8_t(number);
    p[1] = uint8_t(number >> 8);
    return true;
  }
  if (value.size() >= f->size) {
    std::fprintf(stderr, "corvane_patch: %s holds at most %u characters\n", f->name, unsigned(f->size - 1));
    return false;
  }
  std::memset(p, 0, f->size);
  std::memcpy(p, value.data(), value.size());
  return true;
}

bool write_back(const std::string& path, const std::vector<uint8_t>& file) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  std::string temporary = path + ".patching";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) return false;
  }
  chmod(temporary.c_str(), st.st_mode & 07777);
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(argc < 2 ? stderr : stdout,
                 "usage: corvane_patch FILE [NAME=VALUE ...]\nfields:");
    for (const Field& f : kFields) std::fprintf(argc < 2 ? stderr : stdout, " %s", f.name);
    std::fprintf(argc < 2 ? stderr : stdout, "\n");
    return argc < 2 ? 2 : 0;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "corvane_patch: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<size_t> base = find_block(file);
  if (!base) {
    std::fprintf(stderr, "corvane_patch: no patch area in %s\n", path.c_str());
    return 1;
  }
  if (argc == 2) {
    show(file, *base);
    return 0;
  }
  for (int i = 2; i < argc; ++i)
    if (!set_field(file, *base, argv[i])) return 2;
  if (!write_back(path, file)) {
    std::fprintf(stderr, "corvane_patch: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
