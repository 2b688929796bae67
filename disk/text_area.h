// The framed window of the listing and type commands: rows 0 to 16, the
// prompt line on row 1 and a 13-row text area from row 3 to 15 that scrolls
// up one row for each entry past the 13th.
#pragma once

constexpr int kWindowBottom = 16;
constexpr int kAreaTop = 3, kAreaBottom = 15, kAreaColumn = 3;

struct TextArea {
  int row = kAreaTop;
};

// Opens the window, with the command loop repainting it afterwards.
void open_text_window();
// Moves to the start of the next row of the area, scrolling when it is full.
void next_area_row(TextArea& area);
