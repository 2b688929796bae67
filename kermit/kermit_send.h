// Kermit send: the files of a list, wildcards expanded, in one transaction
// of Send-Init, then for each file its header, data packets and end of
// file, then the end of transmission.
#pragma once

#include <cstdint>

// The T command in Kermit mode.
void kermit_send_command();
// Advances to the next file of the list; file_name is empty when there is
// none.
void next_file();
// -1 when every file went and the transaction was closed, 0 when it ended
// early.
int kermit_sender();

// State letters beside the packet types: the transaction complete, aborted,
// or abandoned when the tries ran out.
constexpr uint8_t kStateComplete = 'C', kStateAbort = 'A', kStateAbandoned = 'Q';

void kermit_send_reset_state();
