#include "host/lines/modem.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "host/lines/endpoint_factory.h"
#include "host/host_error.h"
#include "host/lines/telnet_codec.h"
#include "line_reader.h"
#include "loopback_server.h"
#include "temp_dir.h"

namespace host {
namespace {

using host_test::LoopbackServer;
using host_test::SilentServer;
using host_test::TempDir;
using host_test::eventually;
using host_test::read_until;
using State = ModemEndpoint::State;
using namespace std::string_literals;
using namespace telnet;

constexpr int64_t kMs = 1'000'000;

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += char(b);
  return out;
}

// What the modem's TELNET dials tell the server, as the program's lines do.
const TelnetTerminal kTerminal{{"CORVANE", "VT102"}, 80, 25};
// What a terminal's TELNET client says first.
const std::string kAskForBinary = bytes({IAC, WILL, BINARY, IAC, DO, BINARY});

// A modem on a clock the test moves by hand.
struct Bench {
  int64_t now_ns = 5'000 * kMs;
  LineClock clock;
  ModemEndpoint modem;

  explicit Bench(ModemConfig config = {"", "", kTerminal})
      : modem((clock.follow([this] { return now_ns; }), std::move(config)), clock) {
    modem.set_speed(9600);
    modem.set_dtr(true);
  }

  void type(const std::string& text) {
    for (char c : text) modem.send(uint8_t(c));
  }
  // What the modem has to say now, with what it said while another
  // modem's test was waiting (see hears()).
  std::string heard() {
    std::string got = std::move(overheard);
    overheard.clear();
    for (int b; (b = modem.receive()) >= 0;) got += char(b);
    return got;
  }
  std::string command(const std::string& line) {
    type(line);
    return heard();
  }
  void wait_ms(int64_t ms) { now_ns += ms * kMs; }
  // Reads until `text` has come, waiting for the network in real time
  // while this modem's clock moves on 20 ms a try (so that a dial's
  // carrier wait passes). `also`, the modem being called, is kept going
  // meanwhile; what it says is kept for its heard().
  bool hears(const std::string& text, std::string* got_out = nullptr, Bench* also = nullptr) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + host_test::kPatience;
    bool found;
    while (!(found = got.find(text) != std::string::npos)) {
      const int byte = modem.receive();
      if (byte >= 0) {
        got += char(byte);
        continue;
      }
      if (also) also->overheard += also->heard();
      if (std::chrono::steady_clock::now() >= deadline) break;
      poll(nullptr, 0, 5);
      wait_ms(20);
    }
    if (got_out) *got_out = got;
    return found;
  }

  std::string overheard;
};

std::string words(const std::string& word) { return "\r\n" + word + "\r\n"; }

// A plain TCP caller on 127.0.0.1:`port`; -1 when the connection fails.
int call_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(ModemCommands, ResultsOfCommandLines) {
  struct Case {
    const char* typed;
    const char* answer;
  };
  const Case cases[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"at\r", "at\r\r\nOK\r\n"},
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},  // echo stops after this line
      {"AT\r", "\r\nOK\r\n"},
      {"ATV0\r", "0\r"},
      {"ATXYZ\r", "4\r"},
      {"ATV1Q1\r", ""},
      {"AT\r", ""},
      {"ATQ0S0?\r", "000\r\n\r\nOK\r\n"},
      {"ATS0=2S0?\r", "002\r\n\r\nOK\r\n"},
      {"ATS12=25 S2=33 S12?S2?\r", "025\r\n033\r\n\r\nOK\r\n"},
      {"ATS0=256\r", "\r\nERROR\r\n"},
      {"ATS99=1\r", "\r\nERROR\r\n"},
      {"ATE2\r", "\r\nERROR\r\n"},
      {"ATI\r", "CORVANE LINE MODEM\r\n\r\nOK\r\n"},
      {"ATM1L2X4&C1&K0\r", "\r\nOK\r\n"},
      {"AT&D3\r", "\r\nOK\r\n"},
      {"AT&D4\r", "\r\nERROR\r\n"},
      {"ATH\r", "\r\nOK\r\n"},
      {"ATH1\r", "\r\nOK\r\n"},
      {"ATH2\r", "\r\nERROR\r\n"},
      {"ATA\r", "\r\nNO CARRIER\r\n"},  // no call is ringing
      {"ATO\r", "\r\nNO CARRIER\r\n"},  // no call is held
      {"ATD\r", "\r\nERROR\r\n"},
      {"ATDT 555 1234\r", "\r\nNO CARRIER\r\n"},  // no phonebook
      {"ATDT :23\r", "\r\nERROR\r\n"},
      {"ATDT host:99999\r", "\r\nERROR\r\n"},
      {"ATSX\r", "\r\nERROR\r\n"},
      {"ATS0=1\x08" "3S0?\r", "003\r\n\r\nOK\r\n"},  // backspace takes back the 1
      {"xyzA/", "003\r\n\r\nOK\r\n"},  // A/ runs the last line again
      {"ATZ\r", "\r\nOK\r\n"},
      {"AT\r", "AT\r\r\nOK\r\n"},  // ATZ brought the echo back
      {"ATS0?\r", "ATS0?\r000\r\n\r\nOK\r\n"},
  };
  Bench bench;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(bench.command(c.typed), c.answer);
  }
}

TEST(ModemCommands, DigitResultsOfConnectNameTheSpeed) {
  ModemSettings settings;
  settings.verbose = false;
  EXPECT_EQ(result_text(ModemResult::connect, 9600, settings), "12\r");
  EXPECT_EQ(result_text(ModemResult::connect, 2400, settings), "10\r");
  EXPECT_EQ(result_text(ModemResult::connect, 300, settings), "1\r");
  EXPECT_EQ(result_text(ModemResult::busy, 300, settings), "7\r");
  settings.verbose = true;
  EXPECT_EQ(result_text(ModemResult::connect, 38400, settings), words("CONNECT 38400"));
  EXPECT_EQ(result_text(ModemResult::no_answer, 38400, settings), words("NO ANSWER"));
}

TEST(Modem, DialsATelnetServerAndEscapesWithGuardTimes) {
  LoopbackServer server;
  Bench bench;
  bench.command("ATE0\r");
  bench.type("ATDT " + server.where() + "\r");
  ASSERT_TRUE(server.accept_one());
  EXPECT_TRUE(bench.hears(words("CONNECT 9600")));
  EXPECT_EQ(bench.modem.state(), State::online);

  // TELNET: binary asked for; until it is agreed, a 0xFF and a CR go
  // escaped; an option the client does not know is refused.
  EXPECT_EQ(server.hear(kAskForBinary.size()), kAskForBinary);
  bench.type("hi\xff\r");
  EXPECT_EQ(server.hear(6), std::string("hi\xff\xff\r\0", 6));
  server.say(std::string("\xff\xfd\x20" "back", 7));
  std::string got;
  EXPECT_TRUE(bench.hears("back", &got));
  EXPECT_EQ(got, "back");
  EXPECT_EQ(server.hear(3), "\xff\xfc\x20");

  // +++ without the silence before it is data.
  bench.wait_ms(100);
  bench.type("a+++");
  bench.wait_ms(2000);
  EXPECT_EQ(bench.heard(), "");
  EXPECT_EQ(bench.modem.state(), State::online);
  // +++ with a second's silence either side is the escape; a slow + is not.
  bench.type("+");
  bench.wait_ms(600);
  bench.type("+");
  bench.wait_ms(1100);
  bench.type("+");
  bench.wait_ms(500);
  bench.type("++");
  bench.wait_ms(999);
  EXPECT_EQ(bench.heard(), "");
  bench.wait_ms(1);
  EXPECT_EQ(bench.heard(), words("OK"));
  EXPECT_EQ(bench.modem.state(), State::online_command);
  EXPECT_EQ(server.hear(9), "a++++++++");

  // ATO goes back online; a shorter guard time (S12) is honoured.
  EXPECT_EQ(bench.command("ATS12=5O\r"), words("CONNECT 9600"));
  bench.wait_ms(100);
  bench.type("+++");
  bench.wait_ms(100);
  EXPECT_EQ(bench.heard(), words("OK"));
  EXPECT_EQ(server.hear(3), "+++");
  EXPECT_EQ(bench.command("ATH\r"), words("OK"));
  EXPECT_TRUE(server.hears_close());
  EXPECT_EQ(bench.modem.state(), State::command);
}

// A modem's TELNET call, dialed by address or from the phonebook, is the
// telnet: line's client: a login server that offers to echo and to
// suppress go-ahead and asks for the terminal type and window size gets
// the same answers from each, with the terminal type and the screen's size
// told; what is typed goes to the server and its echo comes back.
TEST(Modem, ADialedTelnetCallIsTheTelnetLinesClient) {
  LoopbackServer server;
  TempDir dir;
  const std::string book = dir.file("phones");
  std::ofstream(book) << "555-1234 " << server.where() << "\n";
  struct Case {
    std::string line;
    std::string dial;  // what the program types to the modem; empty: no modem
  };
  const Case cases[] = {
      {"telnet:" + server.where(), ""},
      {"modem", "ATDT" + server.where() + "\r"},
      {"modem:" + book, "ATDT 555-1234\r"},
  };
  const std::string server_asks =
      bytes({IAC, WILL, ECHO, IAC, WILL, SUPPRESS_GO_AHEAD, IAC, DO, TERMINAL_TYPE, IAC, DO,
             WINDOW_SIZE, IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE}) +
      "login: ";
  const std::string client_answers =
      bytes({IAC, DO, ECHO, IAC, DO, SUPPRESS_GO_AHEAD, IAC, WILL, TERMINAL_TYPE}) +
      bytes({IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 79, 0, 24, IAC, SE}) +
      bytes({IAC, SB, TERMINAL_TYPE, TYPE_IS}) + "CORVANE" + bytes({IAC, SE});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int64_t now_ns = 0;
    LineClock clock;
    clock.follow([&] { return now_ns; });
    EndpointSettings settings;
    settings.clock = &clock;
    settings.term = "corvane";
    settings.columns = 79;
    settings.rows = 24;
    const auto line = make_endpoint(c.line, settings);
    // What the line delivers until `wanted` has come, the machine's clock
    // moving on 20 ms a try (so that a dial's carrier wait passes).
    const auto until = [&](const std::string& wanted) {
      std::string got;
      const auto deadline = std::chrono::steady_clock::now() + host_test::kPatience;
      while (got.find(wanted) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        const int byte = line->receive();
        if (byte >= 0) {
          got += char(byte);
          continue;
        }
        poll(nullptr, 0, 5);
        now_ns += 20 * kMs;
      }
      return got;
    };
    for (char b : c.dial) line->send(uint8_t(b));
    ASSERT_TRUE(server.accept_one());
    if (!c.dial.empty()) {
      EXPECT_EQ(until("CONNECT 1200\r\n"), c.dial + words("CONNECT 1200"));
    }

    EXPECT_EQ(server.hear(kAskForBinary.size()), kAskForBinary);
    server.say(server_asks);
    EXPECT_EQ(until("login: "), "login: ");
    EXPECT_EQ(server.hear(client_answers.size()), client_answers);

    for (char b : std::string("guest\r")) line->send(uint8_t(b));
    EXPECT_EQ(server.hear(7), "guest\r\0"s);
    server.say("guest\r\n");
    EXPECT_EQ(until("\n"), "guest\r\n");
  }
}

TEST(Modem, RawCallsAndPhonebookNumbers) {
  LoopbackServer server;
  TempDir dir;
  const std::string book = dir.file("phones");
  std::ofstream(book) << "# the test's numbers\n555-1234  tcp:" << server.where() << "\n";
  Bench bench(ModemConfig{book, ""});
  bench.command("ATE0\r");
  bench.type("ATDP(555) 12-34\r");
  ASSERT_TRUE(server.accept_one());
  EXPECT_TRUE(bench.hears(words("CONNECT 9600")));
  bench.type("\xff\r");  // raw: as it stands
  EXPECT_EQ(server.hear(2), "\xff\r");
  server.say("bye");
  server.drop();
  std::string got;
  EXPECT_TRUE(bench.hears(words("NO CARRIER"), &got));
  EXPECT_EQ(got, "bye" + words("NO CARRIER"));
  EXPECT_EQ(bench.modem.state(), State::command);
  EXPECT_EQ(bench.command("ATDT 555 0000\r"), words("NO CARRIER"));
}

TEST(Modem, AClosedPortGivesNoCarrierAndASilentOneNoAnswer) {
  LoopbackServer closed;
  closed.stop_listening();
  Bench bench;
  bench.command("ATE0\r");
  bench.type("ATDT " + closed.where() + "\r");
  EXPECT_TRUE(bench.hears(words("NO CARRIER")));
  EXPECT_EQ(bench.modem.state(), State::command);

  // A host that never answers: NO ANSWER after S7 seconds; a key typed
  // while dialing gives up at once.
  SilentServer silent;
  bench.type("ATS7=2DT " + silent.where() + "\r");
  ASSERT_EQ(bench.modem.state(), State::dialing);
  bench.wait_ms(1999);
  EXPECT_EQ(bench.heard(), "");
  bench.wait_ms(1);
  EXPECT_EQ(bench.heard(), words("NO ANSWER"));
  bench.type("ATDT " + silent.where() + "\r");
  bench.type(" ");
  EXPECT_EQ(bench.heard(), words("NO CARRIER"));
  EXPECT_EQ(bench.modem.state(), State::command);
}

TEST(Modem, DtrDropDoesWhatAmpersandDSays) {
  LoopbackServer server;
  Bench bench;
  bench.command("ATE0\r");
  const std::string dial = "ATDT" + server.where() + "\r";

  bench.type(dial);
  ASSERT_TRUE(server.accept_one());
  ASSERT_TRUE(bench.hears(words("CONNECT 9600")));
  EXPECT_EQ(server.hear(kAskForBinary.size()), kAskForBinary);
  bench.modem.set_dtr(false);  // &D2: hang up
  EXPECT_EQ(bench.heard(), words("NO CARRIER"));
  EXPECT_TRUE(server.hears_close());
  bench.modem.set_dtr(true);

  bench.type("AT&D1" + dial.substr(2));
  ASSERT_TRUE(server.accept_one());
  ASSERT_TRUE(bench.hears(words("CONNECT 9600")));
  bench.modem.set_dtr(false);  // &D1: command mode, the call held
  EXPECT_EQ(bench.heard(), words("OK"));
  EXPECT_EQ(bench.modem.state(), State::online_command);
  bench.modem.set_dtr(true);
  EXPECT_EQ(bench.command("ATO\r"), words("CONNECT 9600"));

  bench.modem.set_dtr(false);
  EXPECT_EQ(bench.heard(), words("OK"));
  bench.modem.set_dtr(true);
  EXPECT_EQ(bench.command("AT&D0O\r"), words("CONNECT 9600"));
  bench.modem.set_dtr(false);  // &D0: ignored
  EXPECT_EQ(bench.heard(), "");
  EXPECT_EQ(bench.modem.state(), State::online);
}

TEST(Modem, IncomingCallsRingAndAreAnswered) {
  Bench bench(ModemConfig{"", "0"});
  bench.command("ATE0\r");
  ASSERT_GT(bench.modem.listening_port(), 0);
  const std::string where = "127.0.0.1:" + std::to_string(bench.modem.listening_port());

  // Answered by hand after the second ring.
  {
    Bench caller;
    caller.command("ATE0\r");
    caller.type("ATDT tcp:" + where + "\r");
    EXPECT_TRUE(caller.hears("CONNECT"));
    EXPECT_TRUE(bench.hears(words("RING")));
    EXPECT_EQ(bench.modem.state(), State::ringing);
    bench.wait_ms(6000);
    EXPECT_EQ(bench.heard(), words("RING"));
    EXPECT_EQ(bench.command("ATS1?\r"), "002\r\n" + words("OK"));
    EXPECT_EQ(bench.command("ATA\r"), words("CONNECT 9600"));
    caller.type("\xff\xff!");  // the answering side speaks TELNET
    std::string got;
    EXPECT_TRUE(bench.hears("!", &got));
    EXPECT_EQ(got, "\xff!");
  }
  // The caller has gone.
  EXPECT_TRUE(bench.hears(words("NO CARRIER")));

  // Auto-answer on the first ring; TELNET both sides.
  EXPECT_EQ(bench.command("ATS0=1\r"), words("OK"));
  Bench caller;
  caller.command("ATE0\r");
  caller.type("ATDT" + where + "\r");
  EXPECT_TRUE(caller.hears("CONNECT"));
  EXPECT_TRUE(bench.hears(words("RING") + words("CONNECT 9600")));
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  caller.type(all);
  std::string got;
  EXPECT_TRUE(read_until(bench.modem, got, [&](const std::string& s) { return s.size() >= 256; }));
  EXPECT_EQ(got, all);

}

// A far end that hangs up at once without a word is busy; one that says
// something first was a call, however short.
TEST(Modem, AFarEndThatHangsUpAtOnceIsBusy) {
  LoopbackServer server;
  Bench bench;
  bench.command("ATE0S9=30\r");
  const std::string dial = "ATDT" + server.where() + "\r";

  bench.type(dial);
  ASSERT_TRUE(server.accept_one());
  server.drop();
  std::string got;
  EXPECT_TRUE(bench.hears(words("BUSY"), &got));
  EXPECT_EQ(got, words("BUSY"));
  EXPECT_EQ(bench.modem.state(), State::command);

  bench.type(dial);
  ASSERT_TRUE(server.accept_one());
  server.say("all lines in use");
  server.drop();
  EXPECT_TRUE(bench.hears(words("NO CARRIER"), &got));
  EXPECT_EQ(got, words("CONNECT 9600") + "all lines in use" + words("NO CARRIER"));

  // Without a carrier wait (S9=0) CONNECT comes as soon as the connection
  // is made, the machine's clock standing still.
  bench.type("ATS9=0" + dial.substr(2));
  ASSERT_TRUE(server.accept_one());
  got.clear();
  EXPECT_TRUE(host_test::read_until_contains(bench.modem, got, words("CONNECT 9600")));
}

// Callers of a modem that is off hook (ATH1), ringing with another call or
// in a call find it busy; the call in progress goes on.
TEST(Modem, ABusyModemTurnsCallersAway) {
  Bench answerer(ModemConfig{"", "0"});
  answerer.command("ATE0\r");
  const std::string dial =
      "ATS9=30DT tcp:127.0.0.1:" + std::to_string(answerer.modem.listening_port()) + "\r";
  Bench caller, second;
  caller.command("ATE0\r");
  second.command("ATE0\r");

  EXPECT_EQ(answerer.command("ATH1\r"), words("OK"));
  caller.type(dial);
  EXPECT_TRUE(caller.hears(words("BUSY"), nullptr, &answerer));
  EXPECT_EQ(answerer.heard(), "");

  EXPECT_EQ(answerer.command("ATH0\r"), words("OK"));
  caller.type(dial);
  EXPECT_TRUE(caller.hears(words("CONNECT 9600"), nullptr, &answerer));
  EXPECT_EQ(answerer.heard(), words("RING"));

  second.type(dial);
  EXPECT_TRUE(second.hears(words("BUSY"), nullptr, &answerer));
  EXPECT_EQ(answerer.command("ATA\r"), words("CONNECT 9600"));
  second.type(dial);
  EXPECT_TRUE(second.hears(words("BUSY"), nullptr, &answerer));
  EXPECT_EQ(answerer.heard(), "");

  caller.type("still there?");
  std::string got;
  EXPECT_TRUE(answerer.hears("still there?", &got));
  EXPECT_EQ(got, "still there?");
}

// A caller who hangs up while the modem rings: the ringing stops and the
// modem is back in command mode, whether the caller said nothing or sent
// bytes that are still unread in front of its hang-up.
TEST(Modem, RingingStopsWhenTheCallerHangsUp) {
  Bench bench(ModemConfig{"", "0"});
  bench.command("ATE0\r");
  for (const std::string said : {"", "hello?"}) {
    SCOPED_TRACE("the caller said '" + said + "'");
    const int caller = call_loopback(bench.modem.listening_port());
    ASSERT_GE(caller, 0);
    ASSERT_EQ(write(caller, said.data(), said.size()), ssize_t(said.size()));
    ASSERT_TRUE(bench.hears(words("RING")));
    ASSERT_EQ(bench.modem.state(), State::ringing);
    close(caller);
    std::string after;
    EXPECT_TRUE(eventually([&] {
      after += bench.heard();
      return bench.modem.state() == State::command;
    }));
    bench.wait_ms(20'000);
    after += bench.heard();
    EXPECT_EQ(after, "");
    EXPECT_EQ(bench.command("ATA\r"), words("NO CARRIER"));
  }
}

TEST(Modem, BadListenPortsAndPhonebooks) {
  LineClock clock;
  EXPECT_THROW(ModemEndpoint(ModemConfig{"", "port"}, clock), HostError);
  EXPECT_THROW(ModemEndpoint(ModemConfig{"", "70000"}, clock), HostError);
  EXPECT_THROW(ModemEndpoint(ModemConfig{"/nonexistent/book", ""}, clock), HostError);
  TempDir dir;
  const std::string book = dir.file("book");
  std::ofstream(book) << "5551234\n";
  EXPECT_THROW(ModemEndpoint(ModemConfig{book, ""}, clock), HostError);
  std::ofstream(book) << "5551234 nowhere\n";
  EXPECT_THROW(ModemEndpoint(ModemConfig{book, ""}, clock), HostError);
}

}  // namespace
}  // namespace host
