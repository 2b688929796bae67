// The setting commands of the menu and the show operations that write one
// setting in a fixed-width text.
#pragma once

#include <cstdint>

void parity_command();         // V
void transfer_mode_command();  // N
void linefeeds_command();      // M
void duplex_command();         // F
void terminal_type_command();  // I
void baud_command();           // B

void show_parity();
void show_transfer_mode();
void show_linefeeds();
void show_duplex();
void show_terminal_type();
void show_baud();
void show_command_key(uint8_t key);
