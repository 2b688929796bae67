/*
 * Turns a byte stream into changes of a cell grid with a small state machine. write() sorts each
 * byte by the current state: it is printed, acted on as a control, or taken as part of an escape
 * sequence, whose numbers collect in params_ until the final byte picks the action. Attribute,
 * character set shift and scrolling region persist between bytes and shape what later text does.
 * Rows and columns are counted from 0 here, while the sequences count from 1.
 */
#include "platform/consoles/vt100_console.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr int kTabWidth = 8;
constexpr uint8_t kBold = 0x0F;
constexpr size_t kMaxParams = 16;

// DEC special graphics, 5Fh..7Eh, as the PC character set draws them:
// blank, diamond, checkerboard, HT FF CR LF symbols (shown as their
// nearest glyphs), degree, plus-minus, NL, VT, the corners and crossing,
// the scan lines, the tees, the vertical bar, less/greater or equal, pi,
// not equal, pound and the centred dot.
constexpr uint8_t kSpecialGraphics[32] = {
    0x20, 0x04, 0xB1, 0x09, 0x0C, 0x0D, 0x0A, 0xF8,  // 5F-66
    0xF1, 0x0A, 0x0B, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5,  // 67-6E
    0xC4, 0xC4, 0xC4, 0xC4, 0x5F, 0xC3, 0xB4, 0xC1,  // 6F-76
    0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0xD8, 0x9C, 0xFA,  // 77-7E
};

// Bytes outside 5Fh..7Eh pass unchanged, so digits and capitals still print in graphics mode; 71h,
// for example, takes entry 12h of the table, the horizontal line C4h.
uint8_t special_graphic(uint8_t byte) {
  if (byte < 0x5F || byte > 0x7E) return byte;
  return kSpecialGraphics[byte - 0x5F];
}

}  // namespace

Vt100Console::Vt100Console() { reset(); }

// Also drops a half-read sequence and the saved cursor, so ESC 8 without an earlier ESC 7 goes to
// the top left with the normal attribute.
void Vt100Console::reset() {
  grid_.clear();
  state_ = State::ground;
  params_.clear();
  private_marker_ = false;
  attr_ = CellGrid::kNormal;
  g_graphics_[0] = g_graphics_[1] = false;
  shift_ = 0;
  top_ = 0;
  bottom_ = kRows - 1;
  saved_ = Saved{};
}

void Vt100Console::write(uint8_t byte) {
  if (byte == kEscape) {  // starts over in any state
    state_ = State::escape;
    return;
  }
  // The state is left as it is, so a line feed in the middle of a CSI sequence moves the cursor
  // and the sequence then carries on with its numbers intact.
  if (byte < 0x20) return control(byte);  // controls act inside sequences too
  switch (state_) {
    case State::ground: return print(byte);
    // Ground is set before the call because escape() may itself choose another state, which
    // setting it afterwards would undo.
    case State::escape: state_ = State::ground; return escape(byte);
    case State::csi: return csi_byte(byte);
    case State::designate_g0: state_ = State::ground; g_graphics_[0] = byte == '0'; return;
    case State::designate_g1: state_ = State::ground; g_graphics_[1] = byte == '0'; return;
  }
}

void Vt100Console::control(uint8_t byte) {
  switch (byte) {
    case '\r': return grid_.set_cursor(grid_.cursor_row(), 0);
    case '\n': case 0x0B: case 0x0C: return line_feed();
    case '\b': return cursor_move(0, -1);
    case '\t': return tab();
    case 0x07: return grid_.ring();
    case kShiftOut: shift_ = 1; return;
    case kShiftIn: shift_ = 0; return;
    default: return;
  }
}

void Vt100Console::escape(uint8_t byte) {
  switch (byte) {
    case '[': state_ = State::csi; params_.clear(); private_marker_ = false; return;  // CSI
    case '(': state_ = State::designate_g0; return;  // SCS G0
    case ')': state_ = State::designate_g1; return;  // SCS G1
    case '7': return save_cursor();                   // DECSC
    case '8': return restore_cursor();                // DECRC
    case 'D': return line_feed();                     // IND
    case 'E': grid_.set_cursor(grid_.cursor_row(), 0); return line_feed();  // NEL
    case 'M': return reverse_index();                 // RI
    case 'c': return reset();                         // RIS
    case '<': return;                                 // ANSI mode: already
    default: return;
  }
}

void Vt100Console::csi_byte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (params_.empty()) params_.push_back(0);
    // The cap keeps a long run of digits from overflowing the int: the largest value worked out
    // before it is 9999 * 10 + 9.
    params_.back() = std::min(params_.back() * 10 + (byte - '0'), 9999);
  } else if (byte == ';') {
    // A separator with no number before it still fills a place: "ESC [ ; 5 H" gives 0 and 5, which
    // param() reads as row 1, column 5.
    if (params_.empty()) params_.push_back(0);
    if (params_.size() < kMaxParams) params_.push_back(0);
  } else if (byte == '?') {
    private_marker_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::ground;
    // A sequence marked with '?' is read to its final byte and then dropped, so none of it shows
    // up as text. Bytes that match no branch here are skipped without ending the sequence.
    if (!private_marker_) csi(byte);
  }
}

void Vt100Console::csi(uint8_t final_byte) {
  switch (final_byte) {
    case 'H': case 'f': return cursor_position();        // CUP, HVP
    case 'A': return cursor_move(-param(0, 1), 0);        // CUU
    case 'B': return cursor_move(param(0, 1), 0);         // CUD
    case 'C': return cursor_move(0, param(0, 1));         // CUF
    case 'D': return cursor_move(0, -param(0, 1));        // CUB
    // Erasing reads the raw number because 0 is a choice of its own here; param(0, 1) would turn
    // it into 1, the opposite direction.
    case 'J': return erase_display(params_.empty() ? 0 : params_[0]);  // ED
    case 'K': return erase_line(params_.empty() ? 0 : params_[0]);     // EL
    case 'L': return insert_lines(param(0, 1));           // IL
    case 'M': return delete_lines(param(0, 1));           // DL
    case 'm': return select_graphic_rendition();          // SGR
    case 'r': return set_scrolling_region();              // DECSTBM
    default: return;
  }
}

int Vt100Console::param(size_t index, int missing) const {
  if (index >= params_.size() || params_[index] == 0) return missing;
  return params_[index];
}

void Vt100Console::print(uint8_t byte) {
  // Graphics apply only if the set now shifted in was designated as such, so SO alone changes
  // nothing until ESC ) 0 has been seen.
  const uint8_t shown = g_graphics_[shift_] ? special_graphic(byte) : byte;
  const int row = grid_.cursor_row(), col = grid_.cursor_col();
  grid_.put(row, col, CellGrid::Cell{shown, attr_});
  if (col < kColumns - 1) return grid_.set_cursor(row, col + 1);
  // The column goes to 0 first because line_feed() keeps the column. At the region's bottom row
  // this wrap scrolls the region, so writing its last cell already moves the text up.
  grid_.set_cursor(row, 0);
  line_feed();
}

void Vt100Console::cursor_position() { grid_.set_cursor(param(0, 1) - 1, param(1, 1) - 1); }

void Vt100Console::cursor_move(int rows, int cols) {
  grid_.set_cursor(grid_.cursor_row() + rows, grid_.cursor_col() + cols);
}

void Vt100Console::erase_display(int how) {
  const int row = grid_.cursor_row();
  if (how == 0) {
    erase_line(0);
    for (int r = row + 1; r < kRows; ++r) grid_.erase_from(r, 0);
  } else if (how == 1) {
    for (int r = 0; r < row; ++r) grid_.erase_from(r, 0);
    erase_line(1);
  } else if (how == 2) {
    for (int r = 0; r < kRows; ++r) grid_.erase_from(r, 0);
  }
}

void Vt100Console::erase_line(int how) {
  const int row = grid_.cursor_row(), col = grid_.cursor_col();
  if (how == 0) return grid_.erase_from(row, col);
  if (how == 2) return grid_.erase_from(row, 0);
  if (how == 1) {
    // The cursor's own cell is erased too, hence <=; erasing to the end of the line likewise
    // starts at the cursor's cell.
    for (int c = 0; c <= col; ++c) grid_.put(row, c, CellGrid::Cell{});
  }
}

// Insert and delete line work inside the scrolling region, and only when
// the cursor is in it.
void Vt100Console::insert_lines(int count) {
  const int row = grid_.cursor_row();
  if (row < top_ || row > bottom_) return;
  // More lines than lie between the cursor and the region's bottom would change nothing further,
  // so the count is cut: with the cursor on row 5 and the bottom at 9, a count of 20 becomes 5.
  for (int i = 0; i < std::min(count, bottom_ - row + 1); ++i) grid_.insert_row(row, bottom_);
}

void Vt100Console::delete_lines(int count) {
  const int row = grid_.cursor_row();
  if (row < top_ || row > bottom_) return;
  for (int i = 0; i < std::min(count, bottom_ - row + 1); ++i) grid_.delete_row(row, bottom_);
}

void Vt100Console::select_graphic_rendition() {
  if (params_.empty()) params_.push_back(0);
  // The numbers act in order and each one replaces the whole attribute, so "1;7" ends as reverse
  // video, not as bold and reverse together. Other numbers are passed over.
  for (int p : params_) {
    if (p == 0) attr_ = CellGrid::kNormal;
    if (p == 1) attr_ = kBold;
    if (p == 7) attr_ = CellGrid::kReverse;
  }
}

void Vt100Console::set_scrolling_region() {
  const int top = param(0, 1) - 1;
  const int bottom = param(1, kRows) - 1;
  // A region needs at least two rows; a bad one leaves the old region and the cursor alone. "5;20"
  // becomes rows 4..19, and with no numbers the region is rows 0..23.
  if (top >= bottom || bottom >= kRows) return;
  top_ = top;
  bottom_ = bottom;
  grid_.set_cursor(0, 0);
}

void Vt100Console::line_feed() {
  const int row = grid_.cursor_row();
  // At the region's bottom the text scrolls and the cursor stays put. Below the region the cursor
  // moves down without scrolling and stops at the screen's last row.
  if (row == bottom_) return grid_.delete_row(top_, bottom_);
  if (row < kRows - 1) grid_.set_cursor(row + 1, grid_.cursor_col());
}

void Vt100Console::reverse_index() {
  const int row = grid_.cursor_row();
  // The mirror of line_feed(): at the region's top a row is inserted and the rest move down; above
  // the region the cursor climbs until row 0.
  if (row == top_) return grid_.insert_row(top_, bottom_);
  if (row > 0) grid_.set_cursor(row - 1, grid_.cursor_col());
}

void Vt100Console::tab() {
  // Moves to the next stop even from a stop: column 10 goes to 16, and 16 to 24. From column 75
  // the next stop would be 80, so the cursor halts at 79.
  const int next = (grid_.cursor_col() / kTabWidth + 1) * kTabWidth;
  grid_.set_cursor(grid_.cursor_row(), std::min(next, kColumns - 1));
}

void Vt100Console::save_cursor() { saved_ = Saved{grid_.cursor_row(), grid_.cursor_col(), attr_}; }

void Vt100Console::restore_cursor() {
  grid_.set_cursor(saved_.row, saved_.col);
  attr_ = saved_.attr;
}

}  // namespace platform
