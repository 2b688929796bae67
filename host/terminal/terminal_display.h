// The machine's screen (at most 80 x 25) in the user's terminal, through
// ncursesw: PC glyphs as Unicode, attributes as colours, bold and reverse,
// the cursor at the BIOS cursor. Also the terminal's keys, as curses
// decodes them.
#pragma once

#include <array>
#include <cstdint>

#include "host/terminal/screen_size.h"

namespace platform {
class Console;
}

namespace host {

class TerminalDisplay {
 public:
  // Checks, before anything is changed, that standard input and output are
  // a terminal of at least `needed` (the machine's whole screen); HostError
  // otherwise.
  static void check_terminal(ScreenSize needed);

  // Takes the terminal over: raw keys, no echo, keypad decoding. While the
  // terminal is smaller than `needed`, it says so instead of the screen.
  explicit TerminalDisplay(ScreenSize needed);
  ~TerminalDisplay();
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Gives the terminal back as it was; safe to call more than once.
  void restore();

  // Shows what changed on `screen` since the last call.
  void draw(const platform::Console& screen);

  // The terminal changed size: redraw everything, or show that it is too
  // small.
  void resized(const platform::Console& screen);

  void bell();

  // The next key the terminal has sent, without waiting. False when none.
  bool next_key(int& key, bool& is_function_key);

 private:
  static constexpr int kMostRows = 25, kMostColumns = 80;
  void define_cursor_keys();
  void init_colours();
  void draw_cell(int row, int col, uint8_t ch, uint8_t attr);
  void show_too_small();
  bool fits() const;

  ScreenSize needed_;
  bool active_ = false;
  bool colour_ = false;
  short pairs_[8][8] = {};  // curses colour pair of each foreground, background
  bool too_small_ = false;
  // What the terminal shows, so that only changed cells are sent. A cell
  // with shown_valid_ false is drawn whatever it holds.
  std::array<uint16_t, kMostRows * kMostColumns> shown_{};
  bool shown_valid_ = false;
};

}  // namespace host
