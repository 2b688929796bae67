// Kermit receive: answers a remote sender's Send-Init with this program's
// parameters, creates each announced file under the chosen drive or
// directory, writes its data and closes it at end of file, until the
// sender ends the transaction.
#pragma once

#include <cstdint>

// The R command in Kermit mode.
void kermit_receive_command();
// -1 when the sender ended the transaction, 0 when it was abandoned.
int kermit_receiver();

void kermit_receive_reset_state();
