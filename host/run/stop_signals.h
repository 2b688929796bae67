// Termination signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) ask a run to end:
// the handler only records which signal came first, and the host side ends
// the run from its next service call (see orderly_stop). The process then
// exits with 128 + that signal's number, as a shell reports a killed
// command.
#pragma once

namespace host {

void install_stop_signals();
// The first termination signal received; 0 while none has come.
int stop_signal();
// Records a stop as if `signal` had arrived, unless one already has: the
// user's terminal hanging up is a SIGHUP even when none is delivered.
void request_stop(int signal);

}  // namespace host
