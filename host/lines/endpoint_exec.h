// A command on a pseudo-terminal at the far end of the line, as if the
// serial cable went to a host's terminal port: the command runs under
// /bin/sh -c on a pty of the machine's screen size, told the line's
// terminal type (TERM, and TERMINFO when the program's own entry is
// there), raw unless asked for the modes of a login line. Dropping DTR
// hangs up (SIGHUP to the command's session, then SIGTERM and SIGKILL to
// what ignores it, the pty closed); raising it again starts the command
// anew. A command that exits leaves the line quiet until then.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "host/lines/buffered_line.h"
#include "host/lines/ended_sessions.h"
#include "host/lines/line_terminal.h"

namespace host {

struct ExecSettings {
  std::string command;
  std::string stderr_path;  // empty: the command's stderr is the pty too
  // The pty in the modes of a login line (echo, control characters echoed
  // as ^C, line editing with BS as the erase key, CR to NL in, NL to CR LF
  // out, XON/XOFF, signal keys) rather than raw: for an interactive shell,
  // which expects a terminal line.
  bool login_modes = false;
  LineTerminal terminal = {};
  std::string lc_all = {};  // LC_ALL of the command; empty: the environment's
};

class ExecEndpoint : public BufferedLine {
 public:
  // Starts the command; HostError when it cannot be started.
  explicit ExecEndpoint(ExecSettings settings);
  ~ExecEndpoint() override;

  void set_dtr(bool raised) override;
  // While the pty obeys XOFF and XON (IXON, as on a login line), they stop
  // and restart what the command says at once, and are not passed on: what
  // the command wrote before the XOFF is still in the kernel's pty buffer
  // and would otherwise keep coming, where a host's own serial port would
  // stop within a character.
  void send(uint8_t byte) override;
  int receive() override;
  int poll_fd() const override;

  pid_t child() const { return child_; }

 protected:
  void far_end_gone() override;

 private:
  void start();
  void hang_up();

  ExecSettings settings_;
  int stderr_fd_ = -1;
  pid_t child_ = -1;
  EndedSessions ended_;
  bool dtr_raised_once_ = false;  // the program has opened the line
  bool hung_up_ = false;          // DTR dropped since the command started
  bool held_by_xoff_ = false;
};

// HostError when the command's first word names no program that can be
// run (a typing error in --com1=exec:...). Shell syntax is left to the shell.
void check_command_runnable(const std::string& command);

}  // namespace host
