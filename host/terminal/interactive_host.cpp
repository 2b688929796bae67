/*
 * Each service call carries on a pending stop, takes keys and redraws if due, then waits no longer
 * than the caller's timeout or the next redraw, and does the three again. Keys pass through
 * typed_ahead_ to the machine's keyboard, whether the user or the stop supplied them. A machine
 * must be attached first, or service does nothing.
 */
#include "host/terminal/interactive_host.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "host/run/host_wait.h"
#include "host/run/stop_signals.h"
#include "host/terminal/terminal_display.h"
#include "platform/firmware/bios_keyboard.h"
#include "platform/boards/machine.h"
#include "platform/consoles/console.h"
#include "platform/consoles/keyboard.h"

namespace host {

InteractiveHost::InteractiveHost(TerminalDisplay& display, HostKey host_key, QuitKeys quit_keys)
    : display_(display), host_key_code_(curses_code_of(host_key)),
      picture_key_code_(picture_key_code_of(host_key)), stop_(quit_keys) {}

void InteractiveHost::power_off() {
  if (powered_off_) return;
  powered_off_ = true;
  machine_->power_off();
}

void InteractiveHost::carry_on_stop() {
  // Keys held in typed_ahead_ count as waiting too, so a stop that finds some there gets no quit
  // keys from this call. They are cleared below, and a later call can ask again.
  const OrderlyStop::Step step =
      stop_.step(stop_signal(), typed_ahead_.empty() && machine_->keyboard().empty());
  if (!step.stopping) return;
  if (!stopping_) {
    stopping_ = true;
    typed_ahead_.clear();  // what the user typed before the stop stays untyped
  }
  typed_ahead_.insert(typed_ahead_.end(), step.keys.begin(), step.keys.end());
  feed_keyboard();
  if (step.power_off) power_off();
}

void InteractiveHost::take_keys() {
  if (terminal_gone_) return;
  int key = 0;
  bool is_function_key = false;
  while (display_.next_key(key, is_function_key)) {
    if (is_function_key && key == host_key_code_) {
      power_off();
    } else if (is_function_key && key == picture_key_code_) {
      if (take_picture_ && !take_picture_()) display_.bell();
    } else if (is_function_key && key == KEY_RESIZE) {
      display_.resized(machine_->screen());
      drawn_version_ = machine_->screen().version();
    } else if (auto pc = pc_key_from_curses(key, is_function_key); pc && !stopping_) {
      typed_ahead_.push_back(*pc);
    }
  }
  feed_keyboard();
}

void InteractiveHost::feed_keyboard() {
  while (!typed_ahead_.empty() &&
         machine_->keyboard().push_key(typed_ahead_.front().character, typed_ahead_.front().scan_code)) {
    typed_ahead_.pop_front();
  }
}

int64_t InteractiveHost::refresh() {
  platform::Console& screen = machine_->screen();
  // A bell rings once per BEL, at most a few at a time.
  const uint64_t bells = screen.bells();
  // With 10 new bells, 3 ring and 7 are dropped, because bells_rung_ then catches up.
  for (uint64_t i = 0; i < std::min<uint64_t>(bells - bells_rung_, 3); ++i) display_.bell();
  bells_rung_ = bells;

  if (screen.version() == drawn_version_) return 0;
  const int64_t now = host_now_ns();
  const int64_t due = last_frame_ns_ + kFramePeriodNs;
  // drawn_version_ stays behind, so the redraw remains pending: 5 ms after the last frame this
  // returns 10 ms, which shortens the wait in service.
  if (now < due) return due - now;
  drawn_version_ = screen.version();
  last_frame_ns_ = now;
  display_.draw(screen);
  return 0;
}

void InteractiveHost::service(int64_t timeout_ns, platform::LineWait* lines, int line_count) {
  if (machine_ == nullptr) return;
  carry_on_stop();
  take_keys();
  const int64_t redraw_in = refresh();
  if (timeout_ns <= 0 || powered_off_) return;
  const int64_t wait_ns = redraw_in > 0 ? std::min(timeout_ns, redraw_in) : timeout_ns;
  // Once hung up, the terminal is passed as -1, since poll() would keep reporting the hangup at
  // once.
  const short terminal =
      wait_for_input(wait_ns, lines, line_count, terminal_gone_ ? -1 : STDIN_FILENO);
  // The terminal hung up: nobody is left to type, so the run ends as for
  // the SIGHUP that usually comes with it.
  if (terminal & (POLLHUP | POLLERR | POLLNVAL)) {
    terminal_gone_ = true;
    request_stop(SIGHUP);
  }
  // A signal, a hangup or a key may have ended the wait, so it is acted on before the machine runs
  // on.
  carry_on_stop();
  take_keys();
  refresh();
}

}  // namespace host
