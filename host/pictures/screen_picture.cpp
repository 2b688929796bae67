/*
 * Draws the machine's text screen as pixels and saves it as a PNG. render_screen takes each cell's
 * attribute through colours_of and its character through the font, then fills the cell's rectangle
 * pixel by pixel. ScreenCamera loads the font when first needed and keeps it for later pictures.
 */
#include "host/pictures/screen_picture.h"

#include <unistd.h>

#include "platform/consoles/console.h"

namespace host {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The PC's sixteen text colours, in attribute order (blue is bit 0, red
// bit 2, intensity bit 3), with the dark yellow shown as brown.
constexpr Rgb kPcColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A green phosphor: dark, lit, lit with intensity.
constexpr Rgb kPhosphorDark = {0x00, 0x00, 0x00};
constexpr Rgb kPhosphorLit = {0x33, 0xCC, 0x33};
constexpr Rgb kPhosphorBright = {0x99, 0xFF, 0x99};

// The cursor is the lowest two scan lines of its cell.
constexpr int kCursorLines = 2;

struct CellColours {
  Rgb foreground, background;
};

// In colour the low four bits pick the foreground and the next three the background, so 0x1E is
// yellow on blue and bit 7 has no effect. On the phosphor any background bit lights the
// background: 0x07 is lit on dark, 0x70 dark on lit. Intensity alone (0x08) still shows as bright
// text, but on a lit background (0x78) the text stays dark, or it would be lost.
CellColours colours_of(uint8_t attr, bool colour) {
  if (colour) return {kPcColours[attr & 0x0F], kPcColours[(attr >> 4) & 0x07]};
  const bool background_lit = (attr & 0x70) != 0;
  const bool foreground_lit = (attr & 0x07) != 0 || (!background_lit && (attr & 0x08) != 0);
  const Rgb lit = (attr & 0x08) != 0 ? kPhosphorBright : kPhosphorLit;
  return {foreground_lit ? lit : kPhosphorDark, background_lit ? kPhosphorLit : kPhosphorDark};
}

void put(RgbImage& image, int x, int y, Rgb c) {
  uint8_t* p = image.at(x, y);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

}  // namespace

const char* default_screen_font() { return CORVANE_SCREEN_FONT; }

RgbImage render_screen(const platform::Console& screen, const PsfFont& font, bool colour) {
  const int w = font.width(), h = font.height();
  RgbImage image(screen.columns() * w, screen.rows() * h);
  const int cursor_row = screen.cursor_row(), cursor_col = screen.cursor_col();
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.columns(); ++col) {
      const CellColours c = colours_of(screen.attr_at(row, col), colour);
      const uint8_t* glyph = font.glyph(platform::cp437_to_unicode(screen.char_at(row, col)));
      const bool cursor_here = row == cursor_row && col == cursor_col;
      for (int y = 0; y < h; ++y) {
        const uint8_t* line = glyph + y * font.bytes_per_row();
        // The cursor covers the glyph with the cell's foreground colour. A cursor position outside
        // the screen matches no cell and draws nothing.
        const bool cursor_line = cursor_here && y >= h - kCursorLines;
        for (int x = 0; x < w; ++x) {
          // The top bit is the leftmost pixel: x = 9 tests mask 0x40 of the row's second byte.
          const bool on = cursor_line || (line[x / 8] & (0x80 >> (x % 8))) != 0;
          put(image, col * w + x, row * h + y, on ? c.foreground : c.background);
        }
      }
    }
  }
  return image;
}

void ScreenCamera::load_font() {
  // Does nothing once a font is held; if loading throws, font_ stays empty and the next call tries
  // again.
  if (!font_) font_ = PsfFont::load(font_path_);
}

void ScreenCamera::take(const platform::Console& screen, const std::string& path) {
  load_font();
  write_png(render_screen(screen, *font_, colour_), path);
}

std::string ScreenCamera::take_numbered(const platform::Console& screen, const std::string& prefix) {
  std::string path;
  // Takes the lowest free number: with prefix-1.png and prefix-3.png present, the picture becomes
  // prefix-2.png. The search starts from 1 each time, so gaps left by deleted pictures are filled.
  for (int n = 1;; ++n) {
    path = prefix + "-" + std::to_string(n) + ".png";
    if (access(path.c_str(), F_OK) != 0) break;
  }
  take(screen, path);
  return path;
}

}  // namespace host
