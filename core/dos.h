// The few MS-DOS calls of the terminal core (interrupt 21h).
#pragma once

#include <cstdint>

[[noreturn]] void dos_exit(uint8_t code);
uint8_t dos_get_break_check();
void dos_set_break_check(uint8_t on);
char dos_switch_char();
