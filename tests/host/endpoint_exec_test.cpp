#include "host/lines/endpoint_exec.h"

#include <gtest/gtest.h>

#include <string>

#include "host/lines/ended_sessions.h"
#include "host/host_error.h"
#include "line_reader.h"
#include "temp_dir.h"

namespace host {
namespace {

using host_test::eventually;
using host_test::read_file;
using host_test::read_until;
using host_test::read_until_gone;
using host_test::read_until_contains;

void send_text(platform::LineEndpoint& line, const std::string& text) {
  for (char c : text) line.send(uint8_t(c));
}

ExecSettings settings(std::string command, std::string stderr_path = "") {
  ExecSettings settings;
  settings.command = std::move(command);
  settings.stderr_path = std::move(stderr_path);
  return settings;
}

ExecSettings login_line(std::string command) {
  ExecSettings settings;
  settings.command = std::move(command);
  settings.login_modes = true;
  return settings;
}

TEST(ExecEndpoint, CatEchoesEveryByte) {
  ExecEndpoint line(settings("cat"));
  line.set_dtr(true);
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  send_text(line, all);
  std::string got;
  EXPECT_TRUE(read_until(line, got, [&](const std::string& s) { return s.size() >= all.size(); }));
  EXPECT_EQ(got, all) << "the pty is raw: no echo, no CR/LF translation, no signals";
}

TEST(ExecEndpoint, OutputThenQuietWhenTheCommandExits) {
  ExecEndpoint line(settings("printf 'hello\\n'"));
  std::string got;
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got, "hello\n");
  EXPECT_EQ(line.receive(), -1);
  line.send('x');  // nobody there: lost, no crash
  EXPECT_EQ(line.receive(), -1);
}

TEST(ExecEndpoint, TheCommandSeesAVt102Of25By80) {
  ExecEndpoint line(settings("echo \"$TERM $LINES $COLUMNS\"; stty size"));
  std::string got;
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got, "vt102 25 80\n25 80\n");
}

TEST(ExecEndpoint, ALoginLineEchoesAndEditsLikeAHostsTerminalPort) {
  ExecEndpoint line(login_line("read answer; echo \"[$answer]\""));
  send_text(line, "nx\bo\r");  // BS erases the x; CR ends the line
  std::string got;
  EXPECT_TRUE(read_until_contains(line, got, "[no]\r\n")) << got;
  EXPECT_EQ(got.substr(0, 2), "nx") << "the line echoes what is typed";
}

// A login line shows a control character typed as ^C, as any host's
// terminal port does, and the interrupt key interrupts. The NUL that the
// program writes when it opens the port is not heard (no ^@).
TEST(ExecEndpoint, ALoginLineEchoesControlCharactersAsCaretLetters) {
  ExecEndpoint line(login_line("echo ready; exec cat"));
  line.set_dtr(true);
  line.send(0);
  std::string got;
  // Once the shell speaks, the pty is its controlling terminal: the
  // interrupt key has someone to interrupt.
  ASSERT_TRUE(read_until_contains(line, got, "ready\r\n"));
  send_text(line, "ab");
  ASSERT_TRUE(read_until_contains(line, got, "ab"));
  send_text(line, "\x03");
  EXPECT_TRUE(read_until_gone(line, got)) << "cat ended by the interrupt";
  EXPECT_EQ(got, "ready\r\nab^C");
}

TEST(ExecEndpoint, StderrGoesToItsFile) {
  host_test::TempDir dir;
  const std::string path = dir.file("status.txt");
  ExecEndpoint line(settings("echo out; echo status >&2", path));
  std::string got;
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got, "out\n");
  EXPECT_EQ(read_file(path), "status\n");
}

TEST(ExecEndpoint, DroppingDtrHangsUpAndRaisingItStartsAgain) {
  host_test::TempDir dir;
  const std::string marker = dir.file("hup");
  const std::string starts = dir.file("starts");
  ExecEndpoint line(settings("echo start >> " + starts + "; trap 'echo hup > " + marker +
                                 "; exit 0' HUP; echo ready; cat"));
  line.set_dtr(false);  // the UART's power-on state: no hang-up yet
  line.set_dtr(true);   // the program opens the line
  std::string got;
  ASSERT_TRUE(read_until_contains(line, got, "ready"));
  EXPECT_EQ(read_file(starts), "start\n");

  line.set_dtr(false);
  EXPECT_EQ(line.poll_fd(), -1) << "the pty is closed at once";
  EXPECT_TRUE(eventually([&] { return read_file(marker) == "hup\n"; })) << "the command saw SIGHUP";

  line.set_dtr(true);
  got.clear();
  ASSERT_TRUE(read_until_contains(line, got, "ready")) << "started again";
  EXPECT_EQ(read_file(starts), "start\nstart\n");
  send_text(line, "still there");
  EXPECT_TRUE(read_until_contains(line, got, "still there"));
}

TEST(ExecEndpoint, ACommandThatEndedBeforeTheLineOpenedIsNotRunAgain) {
  host_test::TempDir dir;
  const std::string starts = dir.file("starts");
  ExecEndpoint line(settings("echo start >> " + starts));
  std::string got;
  ASSERT_TRUE(read_until_gone(line, got));
  line.set_dtr(true);
  EXPECT_EQ(line.poll_fd(), -1);
  EXPECT_EQ(read_file(starts), "start\n");
}

TEST(ExecEndpoint, CommandsThatCannotStart) {
  host_test::TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"", "needs a command"},
      {"no-such-command-corvane --x", "command not found: no-such-command-corvane"},
      {"/no/such/program", "cannot run /no/such/program"},
      {dir.path() + "/not-there", "cannot run"},
  };
  for (const auto& [command, message] : cases) {
    try {
      ExecEndpoint line(settings(command));
      ADD_FAILURE() << command << ": started";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << command << ": " << error.what();
    }
  }
  EXPECT_THROW(ExecEndpoint(settings("true", dir.path() + "/no/dir/file")), HostError);
}

TEST(ExecEndpoint, ShellSyntaxIsLeftToTheShell) {
  for (const char* command : {"exec cat", "X=1 cat", "(echo hi)", "echo hi | cat", "$SHELL -c true"}) {
    EXPECT_NO_THROW(check_command_runnable(command)) << command;
  }
}

// What one read brought is handed out byte by byte without the descriptor:
// while the line holds bytes it offers none to poll (the UART's timer says
// when the next is taken), and each receive() then has a byte at once.
TEST(ExecEndpoint, BytesTheLineHoldsComeWithoutItsDescriptor) {
  ExecEndpoint line(settings("printf abcdef; exec sleep 30"));
  std::string got;
  ASSERT_TRUE(read_until(line, got, [](const std::string& s) { return !s.empty(); }));
  bool held_some = false;
  while (got.size() < 6) {
    if (line.poll_fd() >= 0) {
      pollfd p{line.poll_fd(), POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 10'000), 1) << "after " << got;
    } else {
      held_some = true;
    }
    const int byte = line.receive();
    ASSERT_GE(byte, 0) << "after " << got;
    got += char(byte);
  }
  EXPECT_EQ(got, "abcdef");
  EXPECT_TRUE(held_some) << "one write of six bytes came in one read";
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// XOFF stops what the command says at once on a login line, although the
// pty already holds more of it; XON lets the rest through, nothing lost. On
// a raw line XOFF is just a byte for the command.
TEST(ExecEndpoint, XoffHoldsALoginLineUntilXon) {
  ExecEndpoint line(login_line("seq 1 3000"));
  line.set_dtr(true);
  std::string got;
  ASSERT_TRUE(host_test::read_until_contains(line, got, "10\r\n"));
  line.send(0x13);
  const size_t at_xoff = got.size();
  host_test::read_until(line, got, [](const std::string&) { return false; },
                        std::chrono::milliseconds(300));
  EXPECT_EQ(got.size(), at_xoff) << "nothing more while held";
  line.send(0x11);
  ASSERT_TRUE(host_test::read_until_contains(line, got, "3000\r\n"));
  std::string expected;
  for (int n = 1; n <= 3000; ++n) expected += std::to_string(n) + "\r\n";
  EXPECT_EQ(got, expected);
}

// A command that turns its flow control off restarts what an XOFF held,
// as a host's terminal port does.
TEST(ExecEndpoint, XoffHoldEndsWhenTheCommandTurnsFlowControlOff) {
  ExecEndpoint line(login_line("stty -echo; echo ready; read go; stty -ixon; echo after"));
  line.set_dtr(true);
  std::string got;
  ASSERT_TRUE(read_until_contains(line, got, "ready"));
  line.send(0x13);
  send_text(line, "go\r");
  EXPECT_TRUE(read_until_contains(line, got, "after"));
}

TEST(ExecEndpoint, XoffIsDataOnARawLine) {
  ExecEndpoint line(settings("sleep 0.3; printf done"));
  line.set_dtr(true);
  line.send(0x13);
  std::string got;
  EXPECT_TRUE(host_test::read_until_contains(line, got, "done"));
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// Hanging up a command that ignores SIGHUP (and SIGTERM): it is ended in
// the end all the same, while the line keeps being read as usual.
TEST(ExecEndpoint, AHangUpEndsEvenACommandThatIgnoresIt) {
  ExecEndpoint line(settings("trap '' HUP TERM; echo ready; while :; do sleep 1; done"));
  line.set_dtr(true);
  std::string got;
  ASSERT_TRUE(host_test::read_until_contains(line, got, "ready"));
  const pid_t session = line.child();
  ASSERT_FALSE(session_members(session).empty());
  line.set_dtr(false);
  EXPECT_TRUE(host_test::eventually(
      [&] {
        line.receive();
        return session_members(session).empty();
      },
      std::chrono::seconds(30)));
}

// Whatever a command started in its session, in the background too, is
// gone once the line is.
TEST(ExecEndpoint, NothingTheCommandStartedOutlivesTheLine) {
  pid_t session = -1;
  {
    ExecEndpoint line(login_line("trap '' HUP TERM; (trap '' HUP TERM; sleep 1000) & echo ready; wait"));
    line.set_dtr(true);
    std::string got;
    ASSERT_TRUE(host_test::read_until_contains(line, got, "ready"));
    session = line.child();
    EXPECT_GE(session_members(session).size(), 2u) << "the shell and its job";
  }
  EXPECT_EQ(session_members(session).size(), 0u);
}

}  // namespace
}  // namespace host
