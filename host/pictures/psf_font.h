// A Linux console font (PSF version 1 or 2, gzip-compressed or not): its
// glyph bitmaps and the Unicode table that says which glyph shows which
// character.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class PsfFont {
 public:
  // Reads the font file at `path`; HostError when it cannot be read or is
  // no console font.
  static PsfFont load(const std::string& path);
  // A font from the bytes of an uncompressed PSF file.
  static PsfFont parse(const std::vector<uint8_t>& bytes, const std::string& name);

  int width() const { return width_; }
  int height() const { return height_; }

  // The glyph that shows `code_point`: a character the table lacks shows
  // as the font's replacement glyph, or its question mark, or blank.
  // Row r of the glyph is bytes_per_row() bytes from glyph + r *
  // bytes_per_row(), the leftmost pixel the top bit of the first byte.
  const uint8_t* glyph(char32_t code_point) const;
  bool has_glyph(char32_t code_point) const { return index_.count(code_point) != 0; }
  int bytes_per_row() const { return (width_ + 7) / 8; }

 private:
  int width_ = 0;
  int height_ = 0;
  size_t glyph_bytes_ = 0;
  std::vector<uint8_t> bitmaps_;
  std::unordered_map<char32_t, uint32_t> index_;  // character to glyph
  std::vector<uint8_t> blank_;
};

}  // namespace host
