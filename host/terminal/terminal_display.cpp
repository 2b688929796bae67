/*
 * Takes over the user's terminal through curses, paints the PC text screen on it and hands back
 * the keys typed there. The constructor sets curses up, and from then until restore() the active_
 * flag lets the other calls through; afterwards they do nothing. Drawing compares each cell with a
 * copy of what was last sent, which a resize invalidates. While the window is too small, a notice
 * replaces the screen and draw() returns at once.
 */
#include "host/terminal/terminal_display.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "host/host_error.h"
#include "host/terminal/pc_attributes.h"
#include "platform/consoles/console.h"

namespace host {
namespace {

using platform::Console;

// How long curses waits after an ESC byte for the rest of a key sequence before it reports the Esc
// key alone.
constexpr int kEscDelayMs = 25;

std::string size_text(ScreenSize size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// Light grey on black and black on light grey are shown in the terminal's
// own colours; each of the other 62 pairs of the eight colours gets a curses
// colour pair, so that an 8-colour terminal with 64 pairs has enough.
constexpr bool uses_default_colours(int fg, int bg) {
  return (fg == COLOR_WHITE && bg == COLOR_BLACK) || (fg == COLOR_BLACK && bg == COLOR_WHITE);
}
constexpr int kPairsNeeded = 62;

}  // namespace

void TerminalDisplay::check_terminal(ScreenSize needed) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw HostError("standard input and output must be a terminal (or use --headless)");
  }
  winsize size{};
  // A terminal that reports no size passes here; the constructor measures again with curses' own
  // LINES and COLS.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 &&
      (size.ws_row < needed.rows || size.ws_col < needed.columns)) {
    throw HostError("the terminal is " + size_text({size.ws_col, size.ws_row}) + "; " +
                    size_text(needed) + " is needed");
  }
}

TerminalDisplay::TerminalDisplay(ScreenSize needed) : needed_(needed) {
  // The locale has to be set before initscr(), since ncursesw takes the character encoding of its
  // output from it.
  std::setlocale(LC_ALL, "");
  set_escdelay(kEscDelayMs);
  if (initscr() == nullptr) throw HostError("cannot initialise the terminal");
  active_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  define_cursor_keys();
  init_colours();
  too_small_ = !fits();
  if (too_small_) show_too_small();
}

TerminalDisplay::~TerminalDisplay() { restore(); }

void TerminalDisplay::restore() {
  if (!active_) return;
  // Cleared first, so that the destructor's call after an explicit restore() finds nothing left to
  // do.
  active_ = false;
  curs_set(1);
  endwin();
}

// Terminals send the cursor keys in two forms (ESC [ A in cursor mode,
// ESC O A in application mode) whatever their terminfo entry names; both
// are known, so the keys work on terminals that ignore the keypad mode.
void TerminalDisplay::define_cursor_keys() {
  const struct {
    const char* sequence;
    int key;
  } keys[] = {
      {"\x1b[A", KEY_UP},   {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
      {"\x1b[H", KEY_HOME}, {"\x1b[F", KEY_END},  {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT}, {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME}, {"\x1b[4~", KEY_END},
      // Shift-F11 and Shift-F12 as xterm sends them, for the picture key.
      {"\x1b[23;2~", KEY_F(23)}, {"\x1b[24;2~", KEY_F(24)},
  };
  for (const auto& k : keys) {
    // A sequence that curses already binds to a key keeps that binding.
    if (key_defined(k.sequence) <= 0) define_key(k.sequence, k.key);
  }
}

void TerminalDisplay::init_colours() {
  // Each early return leaves colour_ false, and coloured backgrounds are then drawn as reverse
  // video.
  if (!has_colors() || start_color() == ERR) return;
  use_default_colors();
  if (COLORS < 8 || COLOR_PAIRS <= kPairsNeeded) return;
  // Pair 0 is the terminal's own colours and cannot be redefined, so numbering starts at 1: black
  // on black to black on cyan or its like take 1 to 7, black on white is skipped, and red on black
  // gets 8. The last pair is 62, hence the test for more than 62 pairs.
  short next = 1;
  for (int fg = 0; fg < 8; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (uses_default_colours(fg, bg)) continue;
      init_pair(next, short(fg), short(bg));
      pairs_[fg][bg] = next++;
    }
  }
  colour_ = true;
}

bool TerminalDisplay::fits() const {
  return LINES >= needed_.rows && COLS >= needed_.columns;
}

void TerminalDisplay::show_too_small() {
  erase();
  curs_set(0);
  const std::string message = "Terminal too small: " + size_text(needed_) + " needed";
  const int len = int(message.size());
  // Centred: the 32 characters for 80x25 start at column 14 of 60. A narrower window starts at
  // column 0 and the text is cut at COLS.
  const int col = COLS > len ? (COLS - len) / 2 : 0;
  mvaddnstr(LINES / 2, col, message.c_str(), COLS);
  refresh();
}

void TerminalDisplay::draw_cell(int row, int col, uint8_t ch, uint8_t attr) {
  const CellStyle style = style_of_attribute(attr, colour_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  const short pair =
      style.default_colours ? 0 : pairs_[int(style.foreground)][int(style.background)];
  wchar_t glyph[2] = {wchar_t(platform::cp437_to_unicode(ch)), 0};
  cchar_t cell;
  setcchar(&cell, glyph, attrs, pair, nullptr);
  mvadd_wch(row, col, &cell);
}

void TerminalDisplay::draw(const Console& screen) {
  if (!active_ || too_small_) return;
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.columns(); ++col) {
      const uint8_t ch = screen.char_at(row, col);
      const uint8_t attr = screen.attr_at(row, col);
      // Attribute in the high byte, character in the low: 'A' (0x41) with attribute 0x1F is
      // 0x1F41.
      const uint16_t cell = uint16_t(attr << 8 | ch);
      // The stride is 80 even for a narrower screen, so a screen beyond 80 x 25 would index
      // outside its row or the array.
      uint16_t& shown = shown_[row * kMostColumns + col];
      if (shown_valid_ && shown == cell) continue;
      shown = cell;
      draw_cell(row, col, ch, attr);
    }
  }
  shown_valid_ = true;
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  if (row >= 0 && row < screen.rows() && col >= 0 && col < screen.columns()) {
    move(row, col);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void TerminalDisplay::resized(const Console& screen) {
  if (!active_) return;
  too_small_ = !fits();
  if (too_small_) {
    show_too_small();
    return;
  }
  erase();
  // erase() has blanked the window, so the remembered cells no longer match it; without this,
  // unchanged cells would stay blank.
  shown_valid_ = false;
  draw(screen);
}

void TerminalDisplay::bell() {
  if (active_) beep();
}

bool TerminalDisplay::next_key(int& key, bool& is_function_key) {
  if (!active_) return false;
  wint_t wide = 0;
  const int kind = get_wch(&wide);
  if (kind == ERR) return false;
  key = int(wide);
  // The flag is needed because key codes and characters share numbers: 259 is KEY_UP as a key code
  // but a letter as a character.
  is_function_key = kind == KEY_CODE_YES;
  return true;
}

}  // namespace host
