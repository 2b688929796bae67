// Termination signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) end a run the same
// way the host key does, so that the user's terminal is restored: the
// handler only records the request, and the host side powers the machine
// off at its next service call.
#pragma once

namespace host {

void install_stop_signals();
bool stop_requested();

}  // namespace host
