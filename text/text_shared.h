// What the text upload and download share: their start, the byte sent with
// parity, and the question that offers to stop.
#pragma once

#include <cstdint>

#include "core/prompt.h"

// Asks for the file name with `prompt`; false when none was given. Else
// the top box is left for terminal mode to take down, and `name` holds the
// answer's first name in capitals.
bool ask_text_file(const char* prompt, char (&name)[kInputLineLength + 1]);

void send_text_byte(uint8_t c);

// The box over rows 0 to 3 with the file's name and `question`; 1 when the
// user answers yes. Rows 0 to 3 are repainted afterwards.
int ask_to_stop(const char* name, const char* question);
