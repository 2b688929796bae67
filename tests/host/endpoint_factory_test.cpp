#include "host/endpoint_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/endpoint_exec.h"
#include "host/endpoint_loop.h"
#include "host/host_error.h"
#include "line_reader.h"
#include "temp_dir.h"

namespace host {
namespace {

TEST(LoopEndpoint, WhatIsSentComesBack) {
  auto line = make_endpoint("loop", {"", "", nullptr});
  EXPECT_EQ(line->receive(), -1);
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
  for (const auto& [cable, message] : cases) {
    try {
      make_endpoint(cable, {});
      ADD_FAILURE() << cable << ": accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << cable << ": " << error.what();
    }
  }
  EXPECT_THROW(make_endpoint("loop", {"/tmp/err.txt", "", nullptr}), HostError)
      << "a stderr file is only for commands";
}

TEST(EndpointFactory, ExecWithItsStderrFile) {
  host_test::TempDir dir;
  auto line = make_endpoint("exec:echo oops >&2", {dir.file("err"), "", nullptr});
  std::string got;
  EXPECT_TRUE(host_test::read_until_gone(*line, got));
  EXPECT_EQ(host_test::read_file(dir.file("err")), "oops\n");
}

TEST(EndpointFactory, TheDefaultLineIsTheUsersShell) {
  const char* saved = std::getenv("SHELL");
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
    std::unique_ptr<platform::LineEndpoint> line = make_endpoint(c.line, {"", "", nullptr});
    line->set_dtr(true);
    for (const char* p = c.sent; *p; ++p) line->send(uint8_t(*p));
    std::string got;
    EXPECT_TRUE(host_test::read_until(*line, got,
                                      [&](const std::string& s) { return s.size() >= std::string(c.echoed).size(); }))
        << c.line;
    EXPECT_EQ(got, c.echoed) << c.line;
  }
}

}  // namespace
}  // namespace host
