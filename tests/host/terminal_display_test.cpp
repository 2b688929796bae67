// The display and the keys in a real terminal: a child process on a
// pseudo-terminal (TERM=xterm) shows a screen with TerminalDisplay and
// reports the keys it decodes to a file; the test plays the user, typing
// on the pty master, resizing it, and reading what the "terminal" got.
#include "host/terminal/terminal_display.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host/host_error.h"
#include "host/run/host_wait.h"
#include "host/terminal/key_map.h"
#include "line_reader.h"
#include "platform/cpu/far_memory.h"
#include "platform/consoles/text_screen.h"
#include "temp_dir.h"

namespace host {
namespace {

// The child: shows a fixed screen in a terminal that must hold `needed`, and
// logs each PC key as "character scan"; 'q' ends it.
[[noreturn]] void display_child(const std::string& key_log, ScreenSize needed) {
  try {
    TerminalDisplay::check_terminal(needed);
  } catch (const HostError& error) {
    std::printf("corvane_pc: %s\n", error.what());
    std::fflush(stdout);
    _exit(1);
  }
  platform::FarMemory memory;
  platform::TextScreen screen(memory);
  screen.clear();
  const std::string hello = "Hello";
  for (size_t i = 0; i < hello.size(); ++i) screen.set_cell(0, int(i), uint8_t(hello[i]), 0x07);
  screen.set_cell(1, 0, 0xC9, 0x70);  // a reverse-video box corner
  screen.set_cell(1, 1, 0xCD, 0x1F);  // bright white on blue
  screen.set_cell(24, 79, 'Z', 0x07);
  screen.set_cursor(2, 3);
  FILE* log = std::fopen(key_log.c_str(), "w");
  {
    TerminalDisplay display(needed);
    display.draw(screen);
    for (;;) {
      wait_for_input(1'000'000'000, nullptr, 0, STDIN_FILENO);
      int key = 0;
      bool function = false;
      while (display.next_key(key, function)) {
        if (function && key == KEY_RESIZE) {
          display.resized(screen);
        } else if (!function && key == 'q') {
          display.restore();
          std::fclose(log);
          _exit(0);
        } else if (auto pc = pc_key_from_curses(key, function)) {
          std::fprintf(log, "%d %02x\n", pc->character, pc->scan_code);
          std::fflush(log);
        }
      }
    }
  }
}

class Terminal {
 public:
  Terminal(unsigned short rows, unsigned short cols, const std::string& key_log,
           ScreenSize needed = {80, 25}) {
    winsize size{rows, cols, 0, 0};
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      setenv("TERM", "xterm", 1);
      display_child(key_log, needed);
    }
  }
  ~Terminal() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
  }

  void type(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  void resize(unsigned short rows, unsigned short cols) {
    winsize size{rows, cols, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
  }

  // Reads the terminal's output until `text` has come (in what was read
  // since the last call) or time is up.
  bool shows(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + host_test::kPatience;
    while (fresh_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      pollfd p{master_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, int(left)) != 1) return false;
      char block[4096];
      const ssize_t n = read(master_, block, sizeof block);
      if (n <= 0) return false;
      fresh_.append(block, size_t(n));
      all_.append(block, size_t(n));
    }
    fresh_.erase(0, fresh_.find(text) + text.size());
    return true;
  }
  const std::string& everything() const { return all_; }

  // The child's exit status, once it has ended (-1 when it did not in time).
  int exit_status() {
    int status = 0;
    const bool ended = host_test::eventually([&] {
      // Keep draining the pty, so that the child never blocks on output.
      char block[4096];
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 0) == 1) {
        const ssize_t n = read(master_, block, sizeof block);
        if (n > 0) all_.append(block, size_t(n));
      }
      return waitpid(child_, &status, WNOHANG) == child_;
    });
    if (!ended) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int master_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  std::string fresh_;
  std::string all_;
};

TEST(TerminalDisplay, ShowsTheScreenTakesKeysAndGivesTheTerminalBack) {
  host_test::TempDir dir;
  const std::string log = dir.file("keys");
  Terminal terminal(25, 80, log);
  ASSERT_TRUE(terminal.shows("\x1b[?1049h")) << "took the terminal over";
  EXPECT_TRUE(terminal.shows("Hello"));
  EXPECT_TRUE(terminal.shows("\u2554")) << "0xC9 as ╔";
  EXPECT_TRUE(terminal.shows("\u2550")) << "0xCD as ═";
  // What xterm's terminfo makes of 0x70 (reverse) and 0x1F (bold, white
  // on blue).
  const std::string& shown = terminal.everything();
  EXPECT_NE(shown.find("\x1b[0;7m\xE2\x95\x94"), std::string::npos) << "0x70 as reverse video";
  EXPECT_NE(shown.find("\x1b[37m\x1b[44m"), std::string::npos) << "0x1F on blue";
  EXPECT_NE(shown.find("\x1b[0;1m"), std::string::npos) << "0x1F bold";

  terminal.type("\x1bOP");  // F1
  terminal.type("a");
  terminal.type("\x7f");    // Backspace
  terminal.type("\r");
  terminal.type("\x1bOA");  // Up, in the keypad mode curses asks for
  terminal.type("\x1b[B");  // Down, as a terminal sends it in cursor mode
  terminal.type("\x1b[H");  // Home, the same
  terminal.type("\x03");    // Ctrl-C goes to the program, not a signal
  EXPECT_TRUE(host_test::eventually([&] {
    return host_test::read_file(log) == "0 3b\n97 1e\n8 0e\n13 1c\n0 48\n0 50\n0 47\n3 2e\n";
  })) << host_test::read_file(log);

  terminal.type("\x1b");  // Esc alone comes through after the short delay
  EXPECT_TRUE(host_test::eventually([&] {
    return host_test::read_file(log).find("27 01\n") != std::string::npos;
  })) << host_test::read_file(log);

  terminal.resize(20, 60);
  EXPECT_TRUE(terminal.shows("Terminal too small: 80x25 needed"));
  terminal.resize(30, 100);
  EXPECT_TRUE(terminal.shows("Hello")) << "redrawn when big enough again";

  terminal.type("q");
  EXPECT_EQ(terminal.exit_status(), 0);
  EXPECT_NE(terminal.everything().find("\x1b[?1049l"), std::string::npos) << "terminal given back";
}

// The terminal must hold the machine's whole screen, and no more: 80 x 25
// for most, 80 x 24 for a screen of 24 rows.
TEST(TerminalDisplay, ATerminalTooSmallIsRefusedBeforeItIsTouched) {
  host_test::TempDir dir;
  const struct {
    ScreenSize needed;
    unsigned short rows, cols;
  } cases[] = {
      {{80, 25}, 24, 80}, {{80, 25}, 25, 79}, {{80, 25}, 10, 40},
      {{80, 24}, 23, 80}, {{80, 24}, 24, 79},
  };
  for (const auto& c : cases) {
    const std::string needed =
        std::to_string(c.needed.columns) + "x" + std::to_string(c.needed.rows) + " is needed";
    Terminal terminal(c.rows, c.cols, dir.file("keys"), c.needed);
    EXPECT_TRUE(terminal.shows("the terminal is " + std::to_string(c.cols) + "x" +
                               std::to_string(c.rows) + "; " + needed))
        << c.rows << "x" << c.cols << ": " << terminal.everything();
    EXPECT_EQ(terminal.exit_status(), 1);
    EXPECT_EQ(terminal.everything().find("\x1b[?1049h"), std::string::npos) << "never taken over";
  }
}

TEST(TerminalDisplay, AScreenOf24RowsIsShownInA24RowTerminal) {
  host_test::TempDir dir;
  Terminal terminal(24, 80, dir.file("keys"), {80, 24});
  EXPECT_TRUE(terminal.shows("Hello")) << terminal.everything();
  terminal.resize(23, 80);
  EXPECT_TRUE(terminal.shows("Terminal too small: 80x24 needed"));
  terminal.resize(24, 80);
  EXPECT_TRUE(terminal.shows("Hello")) << "redrawn when big enough again";
  terminal.type("q");
  EXPECT_EQ(terminal.exit_status(), 0);
}

}  // namespace
}  // namespace host
