/*
 * Works through a parsed key script against a machine and ends the run by powering the machine
 * off. The first service() call starts advance(), which carries out steps until one has to wait
 * and then books its own next call on the machine's clock; step_, key_ and deadline_ns_ keep its
 * place in between. A requested stop is moved along from service() instead. Both paths end in
 * finish(), whose first call decides the outcome.
 */
#include "host/run/headless_host.h"

#include <algorithm>

#include "host/run/host_wait.h"
#include "host/run/screen_text.h"
#include "host/run/stop_signals.h"
#include "platform/firmware/bios_keyboard.h"
#include "platform/boards/machine.h"
#include "platform/consoles/console.h"
#include "platform/consoles/keyboard.h"

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> steps, QuitKeys quit_keys)
    : steps_(std::move(steps)), stop_(quit_keys) {}

void HeadlessHost::service(int64_t timeout_ns, platform::LineWait* lines, int line_count) {
  if (machine_ == nullptr || finished_) return;
  // Events armed before the machine boots would not survive its power-on,
  // so the script starts at the first service call of the running machine.
  if (!started_) {
    started_ = true;
    advance();
  }
  carry_on_stop();
  if (timeout_ns > 0 && !finished_) wait_for_input(timeout_ns, lines, line_count, -1);
  // A signal cuts the sleep short, so the stop it asked for is taken up here rather than at the
  // next call.
  carry_on_stop();
}

void HeadlessHost::carry_on_stop() {
  if (finished_) return;
  const OrderlyStop::Step step = stop_.step(stop_signal(), machine_->keyboard().empty());
  if (!step.stopping) return;
  stopping_ = true;  // the script types no more
  for (const PcKey& key : step.keys) machine_->keyboard().push_key(key.character, key.scan_code);
  if (step.power_off) finish("");
}

void HeadlessHost::resume_after(int64_t delay_ns) {
  machine_->after(delay_ns, [this] { advance(); });
}

void HeadlessHost::finish(std::string failure) {
  if (finished_) return;
  finished_ = true;
  failure_ = std::move(failure);
  machine_->power_off();
}

void HeadlessHost::advance() {
  // A callback booked before a stop or a finish may still fire; this test makes it do nothing.
  while (!finished_ && !stopping_) {
    if (step_ >= steps_.size()) return finish("");
    const ScriptStep& step = steps_[step_];
    const int64_t now = machine_->now_ns();
    switch (step.kind) {
      case ScriptStep::Kind::keys:
        if (key_ < step.keys.size()) {
          if (machine_->keyboard().empty()) {
            machine_->keyboard().push_key(step.keys[key_].character, step.keys[key_].scan_code);
            ++key_;
          }
          // Typing a and b pushes a at 0 ms and b at 10 ms if a was taken, then goes on at 20 ms
          // without waiting for b to be taken.
          return resume_after(kKeyCheckNs);
        }
        key_ = 0;
        break;
      case ScriptStep::Kind::wait:
        if (!step_started_) {
          step_started_ = true;
          deadline_ns_ = now + step.duration_ns;
        }
        if (now < deadline_ns_) return resume_after(deadline_ns_ - now);
        break;
      case ScriptStep::Kind::wait_for:
        if (!step_started_) {
          step_started_ = true;
          deadline_ns_ = now + step.duration_ns;
        }
        // The screen is searched again only once it has changed: in the
        // fast clock the checks come every few microseconds of host time.
        if (!searched_ || machine_->screen().version() != searched_version_) {
          searched_ = true;
          searched_version_ = machine_->screen().version();
          if (screen_shows(machine_->screen(), step.text)) break;
        }
        // The search comes first, so text found at the last check counts and a time-out of 0 still
        // searches once.
        if (now >= deadline_ns_) {
          return finish("key script line " + std::to_string(step.line) + ": \"" + step.text +
                        "\" did not appear on the screen");
        }
        // A 50 ms time-out is checked at 0, 20, 40 and 50 ms.
        return resume_after(std::min(kScreenCheckNs, deadline_ns_ - now));
      case ScriptStep::Kind::quit:
        return finish("");
    }
    ++step_;
    step_started_ = false;
    searched_ = false;
  }
}

}  // namespace host
