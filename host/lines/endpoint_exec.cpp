#include "host/lines/endpoint_exec.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include "host/host_error.h"

namespace host {
namespace {

// Words that the shell itself understands: nothing to look for on PATH.
const std::set<std::string>& shell_words() {
  static const std::set<std::string> words = {
      ".", ":", "[", "alias", "bg", "break", "case", "cd", "command", "continue",
      "echo", "eval", "exec", "exit", "export", "false", "fg", "for", "getopts",
      "hash", "if", "jobs", "kill", "local", "printf", "pwd", "read", "readonly",
      "return", "set", "shift", "test", "times", "trap", "true", "type", "ulimit",
      "umask", "unalias", "unset", "until", "wait", "while", "{", "(", "!"};
  return words;
}

bool runnable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The modes a terminal line to a time-sharing host has after login (those
// of stty sane, less UTF-8 input: the PC sends single bytes); the PC's
// Backspace key sends BS, so that is the erase character.
termios login_line_modes() {
  termios mode{};
  cfmakeraw(&mode);
  mode.c_iflag |= BRKINT | ICRNL | IXON | IMAXBEL;
  mode.c_oflag |= OPOST | ONLCR;
  mode.c_cflag |= CREAD;
  mode.c_lflag |= ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN;
  mode.c_cc[VINTR] = 3;
  mode.c_cc[VQUIT] = 28;
  mode.c_cc[VERASE] = 8;
  mode.c_cc[VKILL] = 21;
  mode.c_cc[VEOF] = 4;
  mode.c_cc[VSUSP] = 26;
  mode.c_cc[VSTART] = 17;
  mode.c_cc[VSTOP] = 19;
  mode.c_cc[VWERASE] = 23;
  mode.c_cc[VLNEXT] = 22;
  mode.c_cc[VREPRINT] = 18;
  mode.c_cc[VDISCARD] = 15;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

[[noreturn]] void run_child(const ExecSettings& settings, int stderr_fd, int status_fd) {
  // Dispositions the host set (SIGPIPE ignored) are not the command's.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (stderr_fd >= 0) dup2(stderr_fd, STDERR_FILENO);
  const LineTerminal& terminal = settings.terminal;
  setenv("TERM", terminal.type.c_str(), 1);
  if (!terminal.terminfo_dir.empty()) setenv("TERMINFO", terminal.terminfo_dir.c_str(), 1);
  setenv("LINES", std::to_string(terminal.rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(terminal.columns).c_str(), 1);
  if (!settings.lc_all.empty()) setenv("LC_ALL", settings.lc_all.c_str(), 1);
  execl("/bin/sh", "sh", "-c", settings.command.c_str(), static_cast<char*>(nullptr));
  const int error = errno;
  (void)!write(status_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

void check_command_runnable(const std::string& command) {
  std::istringstream words(command);
  std::string first;
  words >> first;
  if (first.empty()) throw HostError("exec: needs a command");
  // Shell syntax, variables and assignments are for the shell to judge.
  if (first.find_first_of("=$`'\"\\;|&<>(){}*?") != std::string::npos) return;
  if (shell_words().count(first)) return;
  if (first.find('/') != std::string::npos) {
    if (!runnable(first)) throw HostError("exec: cannot run " + first + ": " + std::strerror(errno));
    return;
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (runnable((dir.empty() ? "." : dir) + "/" + first)) return;
  }
  throw HostError("exec: command not found: " + first);
}

ExecEndpoint::ExecEndpoint(ExecSettings settings)
    : settings_(std::move(settings)) {
  check_command_runnable(settings_.command);
  if (!settings_.stderr_path.empty()) {
    stderr_fd_ = open(settings_.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stderr_fd_ < 0) {
      throw HostError("cannot write " + settings_.stderr_path + ": " + std::strerror(errno));
    }
  }
  if (settings_.login_modes) drop_opening_nuls();
  start();
  if (!connected()) {
    if (stderr_fd_ >= 0) close(stderr_fd_);
    throw HostError("exec: cannot start " + settings_.command);
  }
}

ExecEndpoint::~ExecEndpoint() {
  hang_up();
  if (stderr_fd_ >= 0) close(stderr_fd_);
}

void ExecEndpoint::start() {
  // The child reports a failed exec through a pipe that a successful exec
  // closes.
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return;
  termios mode{};
  if (settings_.login_modes) {
    mode = login_line_modes();
  } else {
    cfmakeraw(&mode);
  }
  cfsetspeed(&mode, B9600);
  winsize size{settings_.terminal.rows, settings_.terminal.columns, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &mode, &size);
  if (pid == 0) run_child(settings_, stderr_fd_, status_pipe[1]);
  close(status_pipe[1]);
  if (pid < 0) {
    close(status_pipe[0]);
    return;
  }
  int exec_error = 0;
  ssize_t n;
  do {
    n = read(status_pipe[0], &exec_error, sizeof exec_error);
  } while (n < 0 && errno == EINTR);
  close(status_pipe[0]);
  child_ = pid;
  hung_up_ = false;
  held_by_xoff_ = false;
  if (n > 0) {
    close(master);
    waitpid(pid, nullptr, 0);  // it could not exec: it has exited
    child_ = -1;
    return;
  }
  attach_fd(master);
}

void ExecEndpoint::send(uint8_t byte) {
  constexpr uint8_t kXoff = 0x13, kXon = 0x11;
  const uint8_t code = byte & 0x7F;  // with a parity set, bit 7 carries it
  termios mode{};
  if ((code == kXoff || code == kXon) && connected() && tcgetattr(fd(), &mode) == 0 &&
      (mode.c_iflag & IXON)) {
    // The line's own flow control takes them, as a host's serial port
    // would; the command never sees them, as it would not on such a port.
    held_by_xoff_ = code == kXoff;
    return;
  }
  BufferedLine::send(byte);
}

int ExecEndpoint::receive() {
  ended_.tend();
  if (held_by_xoff_ && connected()) {
    // Turning flow control off restarts output that an XOFF held, as on
    // a host's terminal port: a transfer program that sets its line raw
    // is heard, whatever XOFF its data carried before.
    termios mode{};
    if (tcgetattr(fd(), &mode) == 0 && (mode.c_iflag & IXON)) return -1;
    held_by_xoff_ = false;
  }
  return BufferedLine::receive();
}

int ExecEndpoint::poll_fd() const {
  return held_by_xoff_ && connected() ? -1 : BufferedLine::poll_fd();
}

void ExecEndpoint::hang_up() {
  detach_fd();
  ended_.hang_up(child_);
  child_ = -1;
}

// The command has ended on its own; what it left in its session goes the
// way of a hung-up line's.
void ExecEndpoint::far_end_gone() {
  ended_.hang_up(child_);
  child_ = -1;
}

void ExecEndpoint::set_dtr(bool raised) {
  if (raised) {
    // The first raise is the program opening the line on the command that
    // has been running since start-up; later ones follow a hang-up.
    if (dtr_raised_once_ && hung_up_ && !connected()) start();
    hung_up_ = false;
    dtr_raised_once_ = true;
  } else if (dtr_raised_once_ && !hung_up_) {
    hung_up_ = true;
    hang_up();
  }
}

}  // namespace host
