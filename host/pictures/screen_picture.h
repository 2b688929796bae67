// The machine's screen as a picture: each cell's character drawn from a
// console font's glyph in the cell's colours, the cursor as the display's
// underline, written as a PNG. A colour display shows the PC's sixteen
// colours (the intensity bit brightens the foreground; blinking text shows
// steady); a monochrome one shows its one phosphor colour, brighter for
// intense text, with reverse video where the background is set.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "host/pictures/png_writer.h"
#include "host/pictures/psf_font.h"

namespace platform {
class Console;
}

namespace host {

// The console font the pictures use unless told otherwise: the VGA's
// 8 x 16 glyphs of the PC character set, with a Unicode table.
const char* default_screen_font();

RgbImage render_screen(const platform::Console& screen, const PsfFont& font, bool colour);

// Takes pictures of one machine's screen; the font is read at the first.
class ScreenCamera {
 public:
  explicit ScreenCamera(bool colour, std::string font_path = default_screen_font())
      : colour_(colour), font_path_(std::move(font_path)) {}

  // Reads the font now, so that a missing one is reported before the run.
  void load_font();

  // HostError when the font or the file cannot be had.
  void take(const platform::Console& screen, const std::string& path);

  // A picture in PREFIX-N.png, N the first number from 1 that no file has;
  // returns the file's name.
  std::string take_numbered(const platform::Console& screen, const std::string& prefix);

 private:
  bool colour_;
  std::string font_path_;
  std::optional<PsfFont> font_;
};

}  // namespace host
