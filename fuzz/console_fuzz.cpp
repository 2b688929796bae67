// The consoles of the builds that do not draw in PC video memory (the ANSI
// console, the escape console, the Rainbow's VT100-style console) fed
// arbitrary output. The first byte picks the console, the rest is what the
// program writes. After every byte:
//   - the cursor stands on the screen (on the escape console, on its
//     status line only while that is on; while it is off the line is blank);
//   - any change of a cell or of the cursor bumped the version the host
//     redraws by, and the bell rang only for a BEL, once;
// and a console reset to power-on then fed the same bytes again behaves as
// a new one does: a reset leaves no mode behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/consoles/ansi_console.h"
#include "platform/consoles/escape_console.h"
#include "platform/consoles/vt100_console.h"

using namespace platform;

namespace {

constexpr uint8_t kBel = 0x07;

[[noreturn]] void fail(const std::string& what, size_t at) {
  std::cerr << what << " after byte " << at << "\n";
  std::abort();
}

// Whether two consoles show the same: every cell and the cursor. (Screen
// is the console's own type, so that the calls need no virtual dispatch.)
template <typename Screen>
bool same_picture(const Screen& a, const Screen& b) {
  if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col()) return false;
  for (int r = 0; r < a.rows(); ++r)
    for (int c = 0; c < a.columns(); ++c)
      if (a.char_at(r, c) != b.char_at(r, c) || a.attr_at(r, c) != b.attr_at(r, c)) return false;
  return true;
}

// A console model and the screen it keeps, behind one face.
struct Ansi {
  AnsiConsole console;
  void write(uint8_t b) { console.write(b); }
  void reset() { console.reset(); }
  const AnsiConsole& screen() const { return console; }
  std::string extra_fault() const { return ""; }
};

struct Escape {
  EscapeConsole console;
  void write(uint8_t b) { console.write(b); }
  void reset() { console.reset(); }
  const CellGrid& screen() const { return console.grid(); }
  std::string extra_fault() const {
    const CellGrid& grid = console.grid();
    if (console.status_line_on()) return "";
    if (grid.cursor_row() == EscapeConsole::kStatusRow) return "cursor on the status line while it is off";
    for (int c = 0; c < grid.columns(); ++c)
      if (!(grid.at(EscapeConsole::kStatusRow, c) == CellGrid::Cell{}))
        return "status line not blank while it is off";
    return "";
  }
};

struct Vt100 {
  Vt100Console console;
  void write(uint8_t b) { console.write(b); }
  void reset() { console.reset(); }
  const CellGrid& screen() const { return console.grid(); }
  std::string extra_fault() const { return ""; }
};

template <typename Model>
void check_byte(const Model& model, const Model& before, uint8_t byte, size_t at) {
  const auto& screen = model.screen();
  const uint64_t version_before = before.screen().version();
  if (screen.cursor_row() < 0 || screen.cursor_row() >= screen.rows() || screen.cursor_col() < 0 ||
      screen.cursor_col() >= screen.columns())
    fail("cursor off the screen", at);
  if (screen.version() == version_before && !same_picture(screen, before.screen()))
    fail("the screen changed but its version did not", at);
  const uint64_t rang = screen.bells() - before.screen().bells();
  if (rang > (byte == kBel ? 1u : 0u)) fail("the bell rang for a byte that is no BEL", at);
  if (rang != 0 && screen.version() == version_before) fail("a bell without a new version", at);
  const std::string fault = model.extra_fault();
  if (!fault.empty()) fail(fault, at);
}

template <typename Model>
void run(const uint8_t* data, size_t size) {
  Model model, before;
  for (size_t i = 0; i < size; ++i) {
    before = model;
    model.write(data[i]);
    check_byte(model, before, data[i], i);
  }
  model.reset();
  Model fresh;
  if (!same_picture(model.screen(), fresh.screen())) fail("reset leaves a different screen", size);
  // The cursor after every byte, every cell now and then (the comparison
  // costs more than the bytes).
  constexpr size_t kCellsEvery = 32;
  for (size_t i = 0; i < size; ++i) {
    model.write(data[i]);
    fresh.write(data[i]);
    const bool same = i % kCellsEvery == kCellsEvery - 1 || i == size - 1
                          ? same_picture(model.screen(), fresh.screen())
                          : model.screen().cursor_row() == fresh.screen().cursor_row() &&
                                model.screen().cursor_col() == fresh.screen().cursor_col();
    if (!same) fail("after a reset the console differs from a new one", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0: run<Ansi>(data + 1, size - 1); break;
    case 1: run<Escape>(data + 1, size - 1); break;
    case 2: run<Vt100>(data + 1, size - 1); break;
  }
  return 0;
}
