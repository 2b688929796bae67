// The sessions of commands whose line has been hung up (or whose leader
// has exited), ended the way a host ends a terminal's session, without
// ever waiting on the machine's time: SIGHUP at once, SIGTERM to whatever
// is left after a grace, SIGKILL after another, every member of the
// session (each job of a shell runs in its own process group) and the
// leader reaped. At destruction what is left is ended at once, so that
// nothing a line started outlives the program. A process that has made a
// session of its own (a daemon) is no longer the line's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace host {

class EndedSessions {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kHangUpGrace{2000};
  static constexpr std::chrono::milliseconds kTerminateGrace{1000};

  EndedSessions() = default;
  ~EndedSessions();
  EndedSessions(const EndedSessions&) = delete;
  EndedSessions& operator=(const EndedSessions&) = delete;

  // `leader` is our child, the leader of its session; it and its session
  // are sent SIGHUP now.
  void hang_up(pid_t leader);
  // Takes the next step for sessions whose time has come; returns at once.
  void tend();
  // Sessions not yet ended.
  size_t count() const { return sessions_.size(); }

 private:
  enum class Step { hung_up, terminated, killed };
  struct Session {
    pid_t leader;
    bool reaped;
    Step step;
    Clock::time_point next_step;
  };

  // Takes `session` one step on; false once nothing of it is left.
  bool step_on(Session& session, Clock::time_point now, bool hurry);
  void end_all_now();

  std::vector<Session> sessions_;
  Clock::time_point next_due_ = Clock::time_point::max();
};

// The live (not yet dead) processes of session `session`.
std::vector<pid_t> session_members(pid_t session);

}  // namespace host
