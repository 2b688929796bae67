#include "host/lines/ended_sessions.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace host {
namespace {

// While nothing else needs a look, a killed session is looked at this often.
constexpr std::chrono::milliseconds kKilledCheck{100};
// At destruction: how often to look, and how long each step may take.
constexpr int kEndNowCheckMs = 10;
constexpr std::chrono::milliseconds kEndNowStep{500};
// A process stuck in the kernel may not die even of SIGKILL: give up then.
constexpr std::chrono::milliseconds kEndNowLimit{4000};

void signal_members(pid_t session, int sig) {
  for (pid_t pid : session_members(session)) {
    kill(pid, sig);
    kill(pid, SIGCONT);  // a stopped job must wake to see it
  }
}

}  // namespace

std::vector<pid_t> session_members(pid_t session) {
  std::vector<pid_t> members;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return members;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    // A hang-up looks at every process on the host, twice. getsid() picks
    // out the session's few without the kernel writing a stat file for
    // each of the others, which was most of what ending a line cost.
    if (getsid(pid_t(pid)) != session) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    std::getline(stat, text);
    // pid (command) state ppid pgrp session ...; the command may hold
    // spaces and parentheses, so fields are counted after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, group = 0, its_session = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld %ld %ld", &state, &parent, &group,
                    &its_session) != 4) {
      continue;
    }
    if (its_session == session && state != 'Z' && state != 'X') members.push_back(pid_t(pid));
  }
  closedir(proc);
  return members;
}

EndedSessions::~EndedSessions() { end_all_now(); }

void EndedSessions::hang_up(pid_t leader) {
  if (leader <= 0) return;
  kill(-leader, SIGHUP);
  kill(-leader, SIGCONT);
  signal_members(leader, SIGHUP);
  const Clock::time_point next = Clock::now() + kHangUpGrace;
  sessions_.push_back(Session{leader, false, Step::hung_up, next});
  next_due_ = std::min(next_due_, next);
}

bool EndedSessions::step_on(Session& session, Clock::time_point now, bool hurry) {
  if (!session.reaped && waitpid(session.leader, nullptr, WNOHANG) != 0) session.reaped = true;
  if (session.reaped && session_members(session.leader).empty()) return false;
  if (!hurry && now < session.next_step) return true;
  switch (session.step) {
    case Step::hung_up:
      signal_members(session.leader, SIGTERM);
      session.step = Step::terminated;
      session.next_step = now + kTerminateGrace;
      break;
    case Step::terminated:
    case Step::killed:
      signal_members(session.leader, SIGKILL);
      session.step = Step::killed;
      session.next_step = now + kKilledCheck;
      break;
  }
  return true;
}

void EndedSessions::tend() {
  if (sessions_.empty()) return;
  const Clock::time_point now = Clock::now();
  if (now < next_due_) return;
  next_due_ = Clock::time_point::max();
  std::erase_if(sessions_, [&](Session& s) {
    if (s.next_step > now) {
      next_due_ = std::min(next_due_, s.next_step);
      return false;
    }
    const bool left = step_on(s, now, false);
    if (left) next_due_ = std::min(next_due_, s.next_step);
    return !left;
  });
}

void EndedSessions::end_all_now() {
  // The same steps, with a short grace each.
  const Clock::time_point give_up = Clock::now() + kEndNowLimit;
  Clock::time_point step_at = Clock::now() + kEndNowStep;
  bool hurry = false;
  while (!sessions_.empty()) {
    const Clock::time_point now = Clock::now();
    if (now >= give_up) break;
    std::erase_if(sessions_, [&](Session& s) { return !step_on(s, now, hurry); });
    hurry = false;
    if (sessions_.empty()) break;
    if (now >= step_at) {
      hurry = true;
      step_at = now + kEndNowStep;
    }
    poll(nullptr, 0, kEndNowCheckMs);
  }
}

}  // namespace host
