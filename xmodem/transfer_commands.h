// The transmit and receive commands of the XMODEM family (Tovrin, MODEM7
// and XMODEM modes): ask for the files or the target directory, open the
// status window, run the engine once per file, end a batch and report.
#pragma once

// names: empty when called from the menu (then the command asks); any
// other text is taken exactly like a typed answer.
void xmodem_transmit_command(const char* names);
void xmodem_receive_command(const char* names);

// The records of the transfers as at load.
void xmodem_reset_state();
