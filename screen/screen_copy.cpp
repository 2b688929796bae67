/*
 * Keeps the text of the screen and of lines scrolled off it in one block supplied by the caller.
 * screen_copy_init cuts the block into lines and must run first, with screen_geometry already set,
 * since row lookups depend on the counts it stores. Writers get a row through
 * copy_row_for_writing, which removes the unwritten mark. The rotations reorder pointers and flags
 * together, so each buffer stays in exactly one entry.
 */
#include "screen/screen_copy.h"

#include <cstring>

#include "core/settings.h"
#include "screen/escape_parser.h"
#include "screen/screen.h"

ScreenCopy screen_copy;

namespace {

constexpr uint8_t kUnwrittenMark = 0xFF;

void clear_entry(uint16_t entry) {
  std::memset(screen_copy.lines[entry], 0, screen_copy.columns);
  screen_copy.unwritten[entry] = 0;
}

// Moves the references of entries first + 1 to last one place towards
// first; first's reference goes to last, cleared.
void rotate_towards_first(uint16_t first, uint16_t last) {
  // Saved before the memmove overwrites it; otherwise this buffer would be lost and two entries
  // would share another.
  uint8_t* leaving = screen_copy.lines[first];
  std::memmove(&screen_copy.lines[first], &screen_copy.lines[first + 1],
               sizeof(uint8_t*) * (last - first));
  std::memmove(&screen_copy.unwritten[first], &screen_copy.unwritten[first + 1], last - first);
  screen_copy.lines[last] = leaving;
  clear_entry(last);
}

}  // namespace

void screen_copy_init(uint8_t* block, uint16_t size) {
  // The copy, the emulation and the parser as at load.
  screen_copy = ScreenCopy{};
  // This leaves scroll_bottom at 0; screen_reset sets the real margins.
  emulation = Emulation{};
  escape_parser = EscapeParser{};
  const uint16_t columns = screen_geometry.columns;
  screen_copy.columns = columns;
  screen_copy.rows = screen_geometry.rows;
  // Bytes short of a full line stay unused: 4096 bytes at 80 columns give 51 lines.
  uint16_t count = columns ? uint16_t(size / columns) : 0;
  if (count > kMaxCopyLines) count = kMaxCopyLines;
  screen_copy.line_count = count;
  for (uint16_t i = 0; i < count; ++i) screen_copy.lines[i] = block + uint32_t(i) * columns;
  copy_mark_all_unwritten();
}

// With 100 lines and 25 rows, row 0 is entry 75 and row 24 is entry 99. Needs line_count >= rows,
// or the subtraction wraps.
uint16_t copy_entry(uint16_t row) { return uint16_t(row + screen_copy.line_count - screen_copy.rows); }

uint8_t* screen_copy_row(uint16_t row) { return screen_copy.lines[copy_entry(row)]; }

bool copy_row_unwritten(uint16_t row) { return screen_copy.unwritten[copy_entry(row)] != 0; }

uint8_t* copy_row_for_writing(uint16_t row) {
  const uint16_t entry = copy_entry(row);
  if (screen_copy.unwritten[entry]) clear_entry(entry);
  return screen_copy.lines[entry];
}

void copy_mark_all_unwritten() {
  for (uint16_t i = 0; i < screen_copy.line_count; ++i) {
    std::memset(screen_copy.lines[i], 0, screen_copy.columns);
    screen_copy.lines[i][0] = kUnwrittenMark;
    screen_copy.unwritten[i] = 1;
  }
}

void copy_clear_from(uint16_t row, uint16_t col) {
  const uint16_t entry = copy_entry(row);
  uint8_t* line = screen_copy.lines[entry];
  // The mark sits in column 0, which the clear below misses when col > 0.
  if (screen_copy.unwritten[entry]) {
    std::memset(line, 0, screen_copy.columns);
    screen_copy.unwritten[entry] = 0;
  }
  if (col < screen_copy.columns) std::memset(line + col, 0, screen_copy.columns - col);
}

void copy_rotate_up(uint16_t top, uint16_t bottom) {
  // With 100 lines and 25 rows, top 0 turns entries 0 to 99, while top 5 starts at entry 80.
  const uint16_t first = top == 0 ? 0 : copy_entry(top);
  const uint16_t last = copy_entry(bottom);
  if (last > first) rotate_towards_first(first, last);
  else clear_entry(last);
}

void copy_rotate_down(uint16_t top, uint16_t bottom) {
  const uint16_t first = copy_entry(top);
  const uint16_t last = copy_entry(bottom);
  // A one-row region has nothing to move.
  if (last <= first) {
    clear_entry(first);
    return;
  }
  uint8_t* leaving = screen_copy.lines[last];
  std::memmove(&screen_copy.lines[first + 1], &screen_copy.lines[first], sizeof(uint8_t*) * (last - first));
  std::memmove(&screen_copy.unwritten[first + 1], &screen_copy.unwritten[first], last - first);
  screen_copy.lines[first] = leaving;
  clear_entry(first);
}
