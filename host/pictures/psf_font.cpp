/*
 * Reads a console font into one block of glyph bitmaps and a map from character to glyph number.
 * load unpacks the file and passes the bytes to parse, which takes the sizes from either header
 * version, checks them against the data, copies the bitmaps and then reads the Unicode table.
 * glyph looks characters up in that map and always returns a bitmap of full size.
 */
#include "host/pictures/psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "host/host_error.h"

namespace host {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01, kPsf1HasTable = 0x02, kPsf1HasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF, kPsf1SequenceStart = 0xFFFE;
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF, kPsf2SequenceStart = 0xFE;

// Reads a little-endian number; the caller makes sure that four bytes from `at` exist.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// One UTF-8 character of a PSF2 table at `at`, which moves past it; false
// when the bytes are no character.
bool next_utf8(const std::vector<uint8_t>& b, size_t& at, char32_t& out) {
  const uint8_t lead = b[at];
  // The lead byte tells how many bytes follow; 0x80 to 0xBF cannot lead and give -1.
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + size_t(extra) >= b.size()) return false;
  // The mask keeps the lead's payload bits. For E2 96 88, extra is 2 and the mask 0x0F, leaving 2;
  // the following bytes add six bits each, giving 0x2588.
  out = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
  for (int i = 1; i <= extra; ++i) out = out << 6 | (b[at + size_t(i)] & 0x3F);
  at += size_t(extra) + 1;
  return true;
}

}  // namespace

PsfFont PsfFont::load(const std::string& path) {
  // gzread reads a file that is not compressed as it is.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw HostError("cannot read the screen font " + path + ": " + std::strerror(errno));
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // The result is kept so that the file is closed before the error is thrown.
  const bool failed = got < 0;
  gzclose(file);
  if (failed) throw HostError("cannot read the screen font " + path + ": not a gzip file");
  return parse(bytes, path);
}

PsfFont PsfFont::parse(const std::vector<uint8_t>& b, const std::string& name) {
  PsfFont font;
  uint32_t count = 0;
  size_t bitmaps_at = 0;
  bool has_table = false;
  bool psf1 = false;
  if (b.size() >= 4 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
    psf1 = true;
    const uint8_t mode = b[2];
    font.width_ = 8;
    font.height_ = b[3];
    count = (mode & kPsf1Has512) ? 512 : 256;
    has_table = (mode & (kPsf1HasTable | kPsf1HasSequences)) != 0;
    font.glyph_bytes_ = size_t(font.height_);
    bitmaps_at = 4;
  } else if (b.size() >= 32 && std::memcmp(b.data(), kPsf2Magic, 4) == 0) {
    // The bitmaps start where the header says, not at a fixed 32, so a longer header is skipped.
    bitmaps_at = le32(b, 8);
    has_table = (le32(b, 12) & kPsf2HasTable) != 0;
    count = le32(b, 16);
    font.glyph_bytes_ = le32(b, 20);
    font.height_ = int(le32(b, 24));
    font.width_ = int(le32(b, 28));
  } else {
    throw HostError("the screen font " + name + " is not a PSF console font");
  }
  const size_t table_at = bitmaps_at + size_t(count) * font.glyph_bytes_;
  // Checked before anything is copied, as the sizes come from the file. A glyph may have more
  // bytes than its rows need but not fewer: 9 by 16 pixels take two bytes a row, at least 32 in
  // all.
  if (font.width_ <= 0 || font.height_ <= 0 || font.width_ > 64 || font.height_ > 64 ||
      font.glyph_bytes_ < size_t(font.height_ * font.bytes_per_row()) || count == 0 ||
      table_at > b.size()) {
    throw HostError("the screen font " + name + " is damaged");
  }
  font.bitmaps_.assign(b.begin() + long(bitmaps_at), b.begin() + long(table_at));
  // As large as a real glyph, so a caller can read all its rows.
  font.blank_.assign(font.glyph_bytes_, 0);

  if (!has_table) {
    // Without a table the glyph's number is itself the character code.
    for (uint32_t i = 0; i < count; ++i) font.index_.emplace(char32_t(i), i);
    return font;
  }
  // Each glyph's entry lists the characters it shows, then (after a
  // sequence mark) combining sequences, which a cell never holds, up to
  // the separator. The first glyph named for a character shows it.
  size_t at = table_at;
  for (uint32_t glyph = 0; glyph < count && at < b.size(); ++glyph) {
    bool in_sequences = false;
    if (psf1) {
      for (; at + 1 < b.size(); at += 2) {
        const uint16_t entry = uint16_t(b[at] | b[at + 1] << 8);
        if (entry == kPsf1Separator) break;
        if (entry == kPsf1SequenceStart) in_sequences = true;
        else if (!in_sequences) font.index_.emplace(char32_t(entry), glyph);
      }
      // Steps over the separator. In a table that is cut short this passes the end, the outer loop
      // stops and the remaining glyphs stay unnamed.
      at += 2;
    } else {
      // Neither 0xFF nor 0xFE occurs in UTF-8, so both marks can be told from the first byte of a
      // character.
      while (at < b.size() && b[at] != kPsf2Separator) {
        if (b[at] == kPsf2SequenceStart) {
          in_sequences = true;
          ++at;
          continue;
        }
        char32_t code_point = 0;
        if (!next_utf8(b, at, code_point)) throw HostError("the screen font " + name + " is damaged");
        if (!in_sequences) font.index_.emplace(code_point, glyph);
      }
      ++at;
    }
  }
  return font;
}

const uint8_t* PsfFont::glyph(char32_t code_point) const {
  // Tries the character, then U+FFFD, then the question mark. The pointer returned is into the
  // font's own storage and lasts no longer than the font.
  for (char32_t wanted : {code_point, char32_t(0xFFFD), char32_t('?')}) {
    const auto found = index_.find(wanted);
    if (found != index_.end()) return bitmaps_.data() + found->second * glyph_bytes_;
  }
  return blank_.data();
}

}  // namespace host
