// ESC followed by `after_escape`, written to the ANSI console.
#pragma once

void console_write_sequence(const char* after_escape);
