// The host side of a headless run: no terminal. A key script types on the
// machine's virtual clock and watches the screen; its end (or `quit`)
// powers the machine off. A termination signal ends the script and the run
// through the program's own quit (orderly_stop). In the real clock an idle
// machine still sleeps on its line descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/run/key_script.h"
#include "host/run/orderly_stop.h"
#include "platform/boards/host_hooks.h"

namespace platform {
class Machine;
}

namespace host {

class HeadlessHost : public platform::HostHooks {
 public:
  explicit HeadlessHost(std::vector<ScriptStep> steps, QuitKeys quit_keys = nullptr);

  void attach(platform::Machine& machine) { machine_ = &machine; }

  void service(int64_t timeout_ns, platform::LineWait* lines, int line_count) override;

  // Why the script could not finish (a wait-for that timed out); empty when
  // it ran to its end or is still running.
  const std::string& failure() const { return failure_; }
  bool finished() const { return finished_; }

 private:
  // A typed key waits until the program has taken the one before; the
  // type-ahead buffer is checked this often.
  static constexpr int64_t kKeyCheckNs = 10'000'000;
  // The screen is searched this often during a wait-for.
  static constexpr int64_t kScreenCheckNs = 20'000'000;

  // Carries out steps until one has to wait for the clock; it then
  // schedules its own continuation on the machine's clock.
  void advance();
  void resume_after(int64_t delay_ns);
  void finish(std::string failure);
  // Carries a requested stop on: the program's quit keys, or power off.
  void carry_on_stop();

  std::vector<ScriptStep> steps_;
  platform::Machine* machine_ = nullptr;
  size_t step_ = 0;
  size_t key_ = 0;              // next key of a keys step
  bool step_started_ = false;   // a wait or wait-for has its deadline
  int64_t deadline_ns_ = 0;
  bool searched_ = false;  // the screen, as of searched_version_, lacks a wait-for's text
  uint64_t searched_version_ = 0;
  bool started_ = false;
  bool finished_ = false;
  std::string failure_;
  OrderlyStop stop_;
  bool stopping_ = false;  // a stop signal ended the script
};

}  // namespace host
