// What the PC's BIOS screen offers the builds that share it.
#pragma once

// Moves the rows from the cursor row down to `bottom_row` down by one line
// (the bottom one is lost) and blanks the cursor row; the cursor stays.
void pc_insert_line_down_to(int bottom_row);
