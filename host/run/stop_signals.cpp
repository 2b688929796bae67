#include "host/run/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace host {
namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int signal) { request_stop(signal); }

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // The other stop signals wait while the handler records the first one.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&action.sa_mask, sig);
  // No SA_RESTART: a wait in poll() returns at once with EINTR.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
}

int stop_signal() { return g_stop_signal; }

void request_stop(int signal) {
  if (g_stop_signal == 0) g_stop_signal = signal;
}

}  // namespace host
