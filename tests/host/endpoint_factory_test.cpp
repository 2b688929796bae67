/*
 * Checks how a line's text form becomes a working endpoint: make_endpoint picks the kind of line
 * from the text before the colon and takes the rest from EndpointSettings. The tests then drive
 * the result only through the LineEndpoint calls, sending bytes and reading until a condition
 * holds or the line is gone. Commands run for real, and the telnet case talks to a server inside
 * the test. Some tests change SHELL or LC_ALL for the whole process, so they must set them before
 * the call under test and put them back or clear them afterwards.
 */
#include "host/lines/endpoint_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/lines/endpoint_exec.h"
#include "host/lines/endpoint_loop.h"
#include "host/host_error.h"
#include "host/lines/telnet_codec.h"
#include "line_reader.h"
#include "loopback_server.h"
#include "temp_dir.h"

namespace host {
namespace {

EndpointSettings stderr_to(const std::string& path) {
  EndpointSettings settings;
  settings.stderr_path = path;
  return settings;
}

TEST(LoopEndpoint, WhatIsSentComesBack) {
  auto line = make_endpoint("loop", {});
  EXPECT_EQ(line->receive(), -1);
  // 0xFF has to come back as 255, which stays distinct from the -1 that receive() gives when
  // nothing is waiting.
  for (int b : {0x41, 0x00, 0xFF, 0x0D}) line->send(uint8_t(b));
  for (int b : {0x41, 0x00, 0xFF, 0x0D}) EXPECT_EQ(line->receive(), b);
  EXPECT_EQ(line->receive(), -1);
}

TEST(EndpointFactory, SpecsThatAreNoLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "is not a line"},
      {"serial:/dev/ttyS0", "is not a line"},
      {"Loop", "is not a line"},
      {"loop:", "is not a line"},
      {"exec:", "exec: needs a command"},
  };
  // ADD_FAILURE does not leave the loop, so one accepted spec does not hide the results of the
  // others. "Loop" shows that case matters, and "loop:" that a loop takes no argument, not even an
  // empty one.
  for (const auto& [cable, message] : cases) {
    try {
      make_endpoint(cable, {});
      ADD_FAILURE() << cable << ": accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << cable << ": " << error.what();
    }
  }
  EXPECT_THROW(make_endpoint("loop", stderr_to("/tmp/err.txt")), HostError)
      << "a stderr file is only for commands";
}

TEST(EndpointFactory, ExecWithItsStderrFile) {
  host_test::TempDir dir;
  auto line = make_endpoint("exec:echo oops >&2", stderr_to(dir.file("err")));
  std::string got;
  EXPECT_TRUE(host_test::read_until_gone(*line, got));
  EXPECT_EQ(host_test::read_file(dir.file("err")), "oops\n");
}

TEST(EndpointFactory, TheDefaultLineIsTheUsersShell) {
  const char* saved = std::getenv("SHELL");
  // Copied before setenv runs, because changing the variable may invalidate the pointer from
  // getenv.
  const std::string keep = saved ? saved : "";
  setenv("SHELL", "/bin/dash", 1);
  EXPECT_EQ(default_line(), "exec:/bin/dash");
  unsetenv("SHELL");
  EXPECT_EQ(default_line(), "exec:/bin/sh");
  if (saved) setenv("SHELL", keep.c_str(), 1);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// exec: is a login line, exec-raw: passes every byte as it is.
TEST(EndpointFactory, ExecIsALoginLineAndExecRawIsRaw) {
  struct Case {
    const char* line;
    const char* sent;
    const char* echoed;  // what comes back from cat, echo included
  };
  const Case cases[] = {
      {"exec:cat", "a\r", "a\r\na\r\n"},  // echoed, CR read as NL, NL written as CR LF
      {"exec-raw:cat", "a\r", "a\r"},      // no echo, no translation
  };
  for (const Case& c : cases) {
    std::unique_ptr<platform::LineEndpoint> line = make_endpoint(c.line, {});
    line->set_dtr(true);
    for (const char* p = c.sent; *p; ++p) line->send(uint8_t(*p));
    std::string got;
    // cat goes on running, so the read ends on length and not on the line going away: six bytes
    // for exec: (three echoed, three written by cat), two for exec-raw:.
    EXPECT_TRUE(host_test::read_until(*line, got,
                                      [&](const std::string& s) { return s.size() >= std::string(c.echoed).size(); }))
        << c.line;
    EXPECT_EQ(got, c.echoed) << c.line;
  }
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// Fits only a command that exits by itself, since the end of the line is what ends the read.
std::string everything_from(platform::LineEndpoint& line) {
  std::string got;
  host_test::read_until_gone(line, got);
  return got;
}

// An exec: command is told the program's own terminal, and its entry is
// there for it (tput finds it); its locale is C unless asked otherwise.
TEST(EndpointFactory, ExecCommandsAreToldTheScreensOwnTerminal) {
  const std::string report = "exec-raw:printf '%s|%s|' \"$TERM\" \"$LC_ALL\"; tput cup 4 9";
  // tput counts from 0 and the sequence from 1, so "cup 4 9" comes out as row 5, column 10.
  EXPECT_EQ(everything_from(*make_endpoint(report, {})), "corvane|C|\x1b[5;10H");

  EndpointSettings chosen;
  chosen.term = "vt100";
  chosen.lc_all = "";  // the environment's
  setenv("LC_ALL", "POSIX", 1);
  const std::string got = everything_from(*make_endpoint(report, chosen));
  unsetenv("LC_ALL");
  // Thirteen characters are "vt100|", "POSIX|" and the ESC; what follows depends on the system's
  // own vt100 entry.
  EXPECT_EQ(got.substr(0, 13), "vt100|POSIX|\x1b") << got;
}

// telnet offers the same terminal first, then the standard one, and tells
// the machine's screen size.
TEST(EndpointFactory, TelnetOffersTheLinesTerminalThenTheStandardOne) {
  using namespace telnet;
  auto request = [](std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += char(b);
    return out;
  };
  const std::string send = request({IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE});
  // An empty term gives the default name, and a chosen one is offered in capitals.
  const std::pair<std::string, std::string> cases[] = {{"", "CORVANE"}, {"xterm", "XTERM"}};
  for (const auto& [term, first] : cases) {
    host_test::LoopbackServer server;
    EndpointSettings settings;
    settings.term = term;
    settings.columns = 132;
    settings.rows = 24;
    auto line = make_endpoint("telnet:" + server.where(), settings);
    ASSERT_TRUE(server.accept_one());
    // Taken off here so that the comparison at the end starts with the answers.
    server.hear(6);  // binary asked for
    // The type is asked for twice because each request gets one name: the line's own first, then
    // VT102.
    server.say(request({IAC, DO, TERMINAL_TYPE, IAC, DO, WINDOW_SIZE}) + send + send);
    std::string got;
    host_test::read_until(*line, got, [&](const std::string&) {
      pollfd p{line->poll_fd(), POLLIN, 0};
      return poll(&p, 1, 0) == 0;  // all that was said has been read
    });
    // Width goes before height, each as two bytes with the high one first: 132 is 0, 132 and 24 is
    // 0, 24.
    const std::string answers =
        request({IAC, WILL, TERMINAL_TYPE, IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 132, 0, 24, IAC, SE}) +
        request({IAC, SB, TERMINAL_TYPE, TYPE_IS}) + first + request({IAC, SE}) +
        request({IAC, SB, TERMINAL_TYPE, TYPE_IS}) + "VT102" + request({IAC, SE});
    EXPECT_EQ(server.hear(answers.size()), answers) << term;
  }
}

}  // namespace
}  // namespace host

