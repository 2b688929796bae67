// The console font reader on small fonts made here, and pictures of a
// known screen drawn in the build's font and decoded by Debian's python3
// PNG module (not our own reader).
#include "host/pictures/screen_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "platform/consoles/console.h"
#include "temp_dir.h"

namespace host {
namespace {

// A screen whose cells are set by the test.
class FakeScreen : public platform::Console {
 public:
  FakeScreen(int rows, int columns)
      : rows_(rows), columns_(columns), chars_(size_t(rows * columns), ' '),
        attrs_(size_t(rows * columns), 0x07) {}
  void set(int row, int col, uint8_t ch, uint8_t attr) {
    chars_[size_t(row * columns_ + col)] = ch;
    attrs_[size_t(row * columns_ + col)] = attr;
  }
  void cursor(int row, int col) { cursor_row_ = row, cursor_col_ = col; }

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  uint8_t char_at(int row, int col) const override { return chars_[size_t(row * columns_ + col)]; }
  uint8_t attr_at(int row, int col) const override { return attrs_[size_t(row * columns_ + col)]; }
  int cursor_row() const override { return cursor_row_; }
  int cursor_col() const override { return cursor_col_; }
  uint64_t version() const override { return 1; }
  uint64_t bells() const override { return 0; }

 private:
  int rows_, columns_;
  std::vector<uint8_t> chars_, attrs_;
  int cursor_row_ = -1, cursor_col_ = -1;
};

// PSF1: 256 glyphs of height 2, a Unicode table whose entries are listed
// per glyph, with a combining sequence after 0xFFFE that must not count.
std::vector<uint8_t> psf1_font() {
  std::vector<uint8_t> b = {0x36, 0x04, 0x02, 2};
  for (int g = 0; g < 256; ++g) {
    b.push_back(uint8_t(g));
    b.push_back(uint8_t(~g));
  }
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  for (int g = 0; g < 256; ++g) {
    if (g == 0x41) u16('A');
    if (g == 0x3F) u16('?');
    if (g == 0xC9) {
      u16(0x2554);  // the double corner
      u16(0xFFFE);
      u16('B');     // a sequence B + combining mark: not B alone
      u16(0x0301);
    }
    if (g == 0xCA) u16('B');
    u16(0xFFFF);
  }
  return b;
}

// PSF2: 3 glyphs 10 wide (two bytes a row) and 3 high, a UTF-8 table.
std::vector<uint8_t> psf2_font() {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b = {0x72, 0xB5, 0x4A, 0x86};
  u32(0), u32(32), u32(1), u32(3), u32(6), u32(3), u32(10);
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 6; ++i) b.push_back(uint8_t(0x10 * g + i));
  }
  const std::string table = "x\xFF" "\xE2\x95\x94" "y\xFF" "\xEF\xBF\xBD\xFF";  // x; ╔ y; U+FFFD
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(PsfFont, ReadsGlyphsThroughTheUnicodeTable) {
  const PsfFont one = PsfFont::parse(psf1_font(), "one");
  EXPECT_EQ(one.width(), 8);
  EXPECT_EQ(one.height(), 2);
  EXPECT_EQ(one.glyph(U'A')[0], 0x41);
  EXPECT_EQ(one.glyph(0x2554)[0], 0xC9);
  EXPECT_EQ(one.glyph(0x2554)[1], uint8_t(~0xC9));
  EXPECT_EQ(one.glyph(U'B')[0], 0xCA);   // not the glyph of the sequence
  EXPECT_EQ(one.glyph(0x263A)[0], 0x3F);  // not in the table: the question mark
  EXPECT_FALSE(one.has_glyph(0x0301));

  const PsfFont two = PsfFont::parse(psf2_font(), "two");
  EXPECT_EQ(two.width(), 10);
  EXPECT_EQ(two.height(), 3);
  EXPECT_EQ(two.bytes_per_row(), 2);
  EXPECT_EQ(two.glyph(U'x')[0], 0x00);
  EXPECT_EQ(two.glyph(0x2554)[0], 0x10);
  EXPECT_EQ(two.glyph(U'y')[5], 0x15);
  EXPECT_EQ(two.glyph(U'z')[0], 0x20);  // the replacement glyph
}

TEST(PsfFont, RefusesWhatIsNoFont) {
  const std::vector<uint8_t> cases[] = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      {0x36, 0x04, 0x00, 16, 1, 2, 3},  // 256 glyphs announced, 3 bytes there
  };
  for (const auto& bytes : cases) EXPECT_THROW(PsfFont::parse(bytes, "bad"), HostError);
  EXPECT_THROW(PsfFont::load("/nonexistent/font.psf.gz"), HostError);
}

// The pixels at `points` of the PNG at `path`, as Debian's PNG module
// decodes them: "RRGGBB" each.
std::vector<std::string> decoded_pixels(const std::string& path,
                                        const std::vector<std::pair<int, int>>& points,
                                        std::string& size) {
  std::ostringstream script;
  script << "/usr/bin/python3 -c 'import png,sys\n"
            "w,h,rows,info=png.Reader(filename=sys.argv[1]).asRGB8()\n"
            "rows=[bytes(r) for r in rows]\n"
            "print(w,h)\n"
            "for a in sys.argv[2:]:\n"
            "  x,y=map(int,a.split(\",\"))\n"
            "  print(rows[y][3*x:3*x+3].hex())\n' "
         << path;
  for (const auto& [x, y] : points) script << " " << x << "," << y;
  std::FILE* out = popen(script.str().c_str(), "r");
  std::vector<std::string> pixels;
  if (out == nullptr) return pixels;
  char line[64];
  if (std::fgets(line, sizeof line, out) != nullptr) size = std::string(line).substr(0, std::string(line).find('\n'));
  while (std::fgets(line, sizeof line, out) != nullptr) pixels.emplace_back(line, 6);
  pclose(out);
  return pixels;
}

// Cells of 8 x 16: pixel (x, y) of the cell at (row, col).
std::pair<int, int> at(int row, int col, int x, int y) { return {col * 8 + x, row * 16 + y}; }

TEST(ScreenPicture, KnownScreenDecodesToItsGlyphsColoursAndCursor) {
  FakeScreen screen(25, 80);
  screen.set(0, 0, 0xC9, 0x1E);   // ╔ yellow on blue
  screen.set(1, 2, 'A', 0x07);    // A in light grey on black
  screen.set(2, 5, 0xDB, 0x0C);   // █ bright red
  screen.set(3, 7, ' ', 0x70);    // reverse video: a light grey cell
  screen.set(4, 1, 'A', 0xCF);    // blinking white on red shows steady
  screen.cursor(24, 79);
  host_test::TempDir dir;
  const std::string colour_png = dir.file("colour.png"), mono_png = dir.file("mono.png");
  ScreenCamera(true).take(screen, colour_png);
  ScreenCamera(false).take(screen, mono_png);

  const std::vector<std::pair<int, int>> points = {
      at(0, 0, 0, 0),  at(0, 0, 2, 5),  at(0, 0, 7, 5), at(0, 0, 4, 6),  at(0, 0, 5, 15),
      at(1, 2, 3, 2),  at(1, 2, 0, 2),  at(1, 2, 0, 7), at(1, 2, 3, 8),
      at(2, 5, 0, 0),  at(2, 5, 7, 15), at(3, 7, 3, 8), at(4, 1, 0, 5),  at(4, 1, 2, 5),
      at(24, 79, 0, 13), at(24, 79, 0, 14), at(24, 79, 7, 15),
  };
  std::string size;
  const std::vector<std::string> expected_colour = {
      "0000aa", "ffff55", "ffff55", "0000aa", "ffff55",  // ╔: its strokes, its insides
      "aaaaaa", "000000", "aaaaaa", "000000",            // A: apex, beside, bar, inside
      "ff5555", "ff5555", "aaaaaa", "ffffff", "aa0000",  // full block, reverse, blink
      "000000", "aaaaaa", "aaaaaa",                      // the cursor's two lines
  };
  EXPECT_EQ(decoded_pixels(colour_png, points, size), expected_colour);
  EXPECT_EQ(size, "640 400");

  // Monochrome: lit, bright for intensity, dark; reverse lights the cell.
  const std::string dark = "000000", lit = "33cc33", bright = "99ff99";
  const std::vector<std::string> expected_mono = {
      lit,  bright, bright, lit,  bright,
      lit,  dark,   lit,    dark,
      bright, bright, lit,  bright, lit,
      dark, lit,    lit,
  };
  EXPECT_EQ(decoded_pixels(mono_png, points, size), expected_mono);
}

TEST(ScreenPicture, UnwritableFileIsAHostError) {
  FakeScreen screen(2, 2);
  EXPECT_THROW(ScreenCamera(true).take(screen, "/nonexistent/dir/x.png"), HostError);
  EXPECT_THROW(ScreenCamera(true, "/nonexistent/font.psf").load_font(), HostError);
}

}  // namespace
}  // namespace host
