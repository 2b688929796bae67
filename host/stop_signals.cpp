#include "host/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace host {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_stop_signal(int) { g_stop = 1; }

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll() returns at once with EINTR.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
}

bool stop_requested() { return g_stop != 0; }

}  // namespace host
