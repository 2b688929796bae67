/*
 * Drives SocketEndpoint over real loopback TCP connections, raw first and then with telnet, and
 * compares what each side received byte for byte. In most tests a LoopbackServer plays the peer:
 * the endpoint is built, accept_one() takes its connection, and only then do say, hear and drop
 * exchange data. Raising and lowering DTR maps to connecting and hanging up. Failures are checked
 * both as exceptions from make_endpoint and as a line that merely falls silent.
 */
#include "host/lines/endpoint_socket.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "host/lines/endpoint_factory.h"
#include "host/host_error.h"
#include "host/lines/telnet_codec.h"
#include "line_reader.h"
#include "loopback_server.h"

namespace host {
namespace {

using host_test::eventually;
using host_test::LoopbackServer;
using host_test::read_until;
using host_test::read_until_gone;
using namespace telnet;

// Takes ints so that NUL and values above 0x7F can be listed; a std::string made from a plain
// literal would end at its first NUL.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += char(b);
  return out;
}

std::string every_byte() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  return all;
}

// At least n, not exactly n: a surplus byte still ends the wait, and the comparison that follows
// then shows it.
bool has_size(const std::string& s, size_t n) { return s.size() >= n; }

SocketSettings at(const LoopbackServer& server, bool telnet) {
  SocketSettings settings;
  settings.host = "127.0.0.1";
  settings.port = std::to_string(server.port());
  settings.telnet = telnet;
  return settings;
}

void send_text(platform::LineEndpoint& line, const std::string& text) {
  // The cast keeps characters from 0x80 up in the range 128 to 255 where char is signed.
  for (char c : text) line.send(uint8_t(c));
}

TEST(TcpEndpoint, EveryByteCrossesBothWays) {
  LoopbackServer server;
  SocketEndpoint line(at(server, false));
  // The endpoint is already built at this point: TCP completes the connection in the listen
  // backlog, so one thread can play both ends.
  ASSERT_TRUE(server.accept_one());
  const std::string all = every_byte();
  send_text(line, all);
  EXPECT_EQ(server.hear(all.size()), all);
  server.say(all);
  std::string got;
  EXPECT_TRUE(read_until(line, got, [&](const std::string& s) { return has_size(s, 256); }));
  EXPECT_EQ(got, all);
}

TEST(TcpEndpoint, APeerThatClosesLeavesTheLineQuiet) {
  LoopbackServer server;
  SocketEndpoint line(at(server, false));
  ASSERT_TRUE(server.accept_one());
  // Said before the close, so TCP delivers these bytes ahead of the end of the stream.
  server.say("bye");
  server.drop();
  std::string got;
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got, "bye");
  line.send('x');
  EXPECT_EQ(line.receive(), -1);
}

// The peer says its last and closes while the program is still reading;
// the program's next byte to it (an XOFF, an ACK) is refused by the closed
// connection, and everything the peer said arrives all the same.
TEST(TcpEndpoint, APeerThatClosedIsHeardToTheEndThoughTheLineSpokeAfterIt) {
  LoopbackServer server;
  SocketEndpoint line(at(server, false));
  ASSERT_TRUE(server.accept_one());
  std::string said;
  // Numbered lines make a lost or repeated stretch change the text; the loop stops at the first
  // length of 20000 or more.
  for (int i = 0; said.size() < 20000; ++i) said += "line " + std::to_string(i) + "\r\n";
  server.say(said);
  server.drop();
  std::string got;
  // Up to the end of the first read, when the line offers its descriptor.
  ASSERT_TRUE(read_until(line, got, [&](const std::string& s) { return !s.empty() && line.poll_fd() >= 0; }));
  const int fd = line.poll_fd();
  // The local kernel still accepts this byte. The closed peer answers it with a reset, and that is
  // what the poll below waits for.
  line.send(0x13);
  EXPECT_TRUE(eventually([fd] {
    pollfd p{fd, POLLIN, 0};
    // POLLERR is reported though only POLLIN was asked for. Polling takes nothing from the socket,
    // so the unread bytes and the error are left for the line to meet.
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
  })) << "the closed peer resets the connection";
  line.send(0x11);  // refused
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got.size(), said.size());
  EXPECT_TRUE(got == said);
  line.send('x');
  EXPECT_EQ(line.receive(), -1);
}

TEST(TcpEndpoint, DtrDropClosesAndRaiseReconnects) {
  LoopbackServer server;
  SocketEndpoint line(at(server, false));
  ASSERT_TRUE(server.accept_one());
  // A drop before DTR was ever raised must not hang up: "one" below still travels over the
  // connection accepted above.
  line.set_dtr(false);  // power-on state, before the program opened the line
  line.set_dtr(true);
  send_text(line, "one");
  EXPECT_EQ(server.hear(3), "one");

  // DTR has been up by now, so this drop is a hang-up, and the line has no descriptor until it is
  // raised again.
  line.set_dtr(false);
  EXPECT_TRUE(server.hears_close()) << "the hang-up closes the socket";
  EXPECT_EQ(line.poll_fd(), -1);

  line.set_dtr(true);
  ASSERT_TRUE(server.accept_one()) << "raising DTR connects again";
  send_text(line, "two");  // queued while the connection completes
  EXPECT_EQ(server.hear(3), "two");
  std::string got;
  server.say("back");
  EXPECT_TRUE(read_until(line, got, [](const std::string& s) { return s == "back"; }));
}

TEST(TcpEndpoint, AFailedReconnectLeavesTheLineSilent) {
  LoopbackServer server;
  SocketEndpoint line(at(server, false));
  ASSERT_TRUE(server.accept_one());
  // DTR must go up once before the drop counts as a hang-up; see the test above.
  line.set_dtr(true);
  line.set_dtr(false);
  // Stopping between the hang-up and the next raise makes the reconnect fail. That shows only as
  // silence, with no exception from set_dtr.
  server.stop_listening();
  line.set_dtr(true);
  std::string got;
  EXPECT_TRUE(read_until_gone(line, got));
  EXPECT_EQ(got, "");
  line.send('x');
  EXPECT_EQ(line.receive(), -1);
}

TEST(TcpEndpoint, UnreachableHostsAreReportedAtStart) {
  // The server serves only to find a port that nobody listens on once it has stopped.
  LoopbackServer server;
  const std::string refused = server.where();
  server.stop_listening();
  // Each message need only occur somewhere in the error. 65536 is one past the largest port, and
  // the twenty-digit number, too big for 64 bits, must still be reported as out of range. A port
  // given as a name passes the HOST:PORT check and fails only at connecting.
  const std::pair<std::string, std::string> cases[] = {
      {"tcp:" + refused, "cannot connect to " + refused + ": Connection refused"},
      {"telnet:" + refused, "Connection refused"},
      {"tcp:no-such-host.invalid:23", "cannot connect to no-such-host.invalid:23"},
      {"tcp:127.0.0.1", "is not HOST:PORT"},
      {"tcp::23", "is not HOST:PORT"},
      {"tcp:127.0.0.1:", "is not HOST:PORT"},
      {"telnet:[::1", "is not [ADDRESS]:PORT"},
      {"tcp:127.0.0.1:65536", "port 65536 is not from 1 to 65535"},
      {"tcp:127.0.0.1:70000", "port 70000 is not from 1 to 65535"},
      {"telnet:[::1]:0", "port 0 is not from 1 to 65535"},
      {"tcp:127.0.0.1:99999999999999999999", "is not from 1 to 65535"},
      {"tcp:127.0.0.1:no-such-service", "cannot connect to 127.0.0.1:no-such-service"},
  };
  for (const auto& [cable, message] : cases) {
    try {
      make_endpoint(cable, {});
      ADD_FAILURE() << cable << ": connected";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << cable << ": " << error.what();
    }
  }
}

// A name with several addresses (localhost as ::1 and 127.0.0.1 where the
// resolver says so) is reached through the one that listens even when the
// others, tried first, refuse. Where localhost has one address there is
// nothing to try.
TEST(TcpEndpoint, ANameIsReachedThroughWhicheverAddressListens) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type getaddrinfo lists each address once per type, and the count below would
  // pass 1 for a single address.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  ASSERT_EQ(getaddrinfo("localhost", nullptr, &hints, &found), 0);
  int addresses = 0;
  sockaddr_storage last{};
  socklen_t last_length = 0;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next, ++addresses) {
    // Copied because freeaddrinfo releases the list. After the loop this holds the last address,
    // so a listener there is reached only after the earlier ones have been tried.
    std::memcpy(&last, a->ai_addr, a->ai_addrlen);
    last_length = a->ai_addrlen;
  }
  freeaddrinfo(found);
  if (addresses < 2) GTEST_SKIP() << "localhost has one address here";

  const int listener = socket(last.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&last), last_length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The lookup named no service, so the port is read back from the bound socket; it is in network
  // byte order.
  getsockname(listener, reinterpret_cast<sockaddr*>(&last), &last_length);
  const uint16_t port = ntohs(last.ss_family == AF_INET6
                                  ? reinterpret_cast<sockaddr_in6*>(&last)->sin6_port
                                  : reinterpret_cast<sockaddr_in*>(&last)->sin_port);
  auto line = SocketEndpoint::start(SocketSettings{"localhost", std::to_string(port), false}, nullptr);
  ASSERT_TRUE(line);
  // The line may still be connecting when start returns. The end of connecting() says only that
  // the attempt is over; connected() says how.
  EXPECT_TRUE(host_test::eventually([&] { return !line->connecting(); }));
  EXPECT_TRUE(line->connected());
  // A listening socket polls readable when a connection waits to be accepted, which proves that
  // this listener was the one reached.
  pollfd p{listener, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 5000), 1);
  close(listener);
}

// Does not block. poll ignores a negative descriptor, so a line without one also counts as having
// nothing waiting.
bool nothing_waiting(const platform::LineEndpoint& line) {
  pollfd p{line.poll_fd(), POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

const std::string kAskForBinary = bytes({IAC, WILL, BINARY, IAC, DO, BINARY});

// The first exchange with a login server: it echoes, asks for the terminal
// and its size; outside binary mode CR travels as CR NUL.
TEST(TelnetEndpoint, TalksToTheServerAsATerminalClient) {
  LoopbackServer server;
  SocketSettings settings = at(server, true);
  // The server asks for the type once, so only the first name is expected back.
  settings.terminal = TelnetTerminal{{"CORVANE", "VT102"}, 80, 25};
  SocketEndpoint line(settings);
  ASSERT_TRUE(server.accept_one());
  EXPECT_EQ(server.hear(kAskForBinary.size()), kAskForBinary);
  // The refusals of binary draw no answer. In the data IAC IAC is one 0xFF, CR NUL a bare CR, and
  // CR LF stays as it is, which makes six bytes.
  server.say(bytes({IAC, WONT, BINARY, IAC, DONT, BINARY, IAC, WILL, ECHO, IAC, DO, TERMINAL_TYPE,
                    IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE}) +
             "ok" + bytes({IAC, IAC, '\r', 0, '\r', '\n', IAC, DO, WINDOW_SIZE, IAC, DO, 32}));
  std::string got;
  // The sixth byte comes before the last two requests, so the size alone could end the reading
  // before those were answered.
  EXPECT_TRUE(read_until(line, got, [&](const std::string& s) {
    return has_size(s, 6) && nothing_waiting(line);
  }));
  EXPECT_EQ(got, bytes({'o', 'k', 0xFF, '\r', '\r', '\n'}));
  // Answers follow the order of the requests. The window size goes out as two 16-bit numbers, high
  // byte first, and the unsupported option 32 is refused.
  const std::string answers = bytes({IAC, DO, ECHO, IAC, WILL, TERMINAL_TYPE}) +
                              bytes({IAC, SB, TERMINAL_TYPE, TYPE_IS}) + "CORVANE" + bytes({IAC, SE}) +
                              bytes({IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 80, 0, 25, IAC, SE}) +
                              bytes({IAC, WONT, 32});
  EXPECT_EQ(server.hear(answers.size()), answers);

  // Four bytes become six: 0xFF is doubled and the CR gets its NUL.
  send_text(line, bytes({'a', 0xFF, '\r', 'b'}));
  EXPECT_EQ(server.hear(6), bytes({'a', IAC, IAC, '\r', 0, 'b'}));
}

// With binary transmission agreed both ways, CR is a byte like any other.
TEST(TelnetEndpoint, EveryByteCrossesBothWaysInBinary) {
  LoopbackServer server;
  SocketSettings settings = at(server, true);
  settings.terminal = TelnetTerminal{{"CORVANE"}, 80, 25};
  SocketEndpoint line(settings);
  ASSERT_TRUE(server.accept_one());
  EXPECT_EQ(server.hear(kAskForBinary.size()), kAskForBinary);
  std::string encoded = bytes({IAC, DO, BINARY, IAC, WILL, BINARY});
  for (char b : every_byte()) {
    encoded += b;
    if (uint8_t(b) == IAC) encoded += b;
  }
  server.say(encoded);
  std::string got;
  EXPECT_TRUE(read_until(line, got, [](const std::string& s) { return has_size(s, 256); }));
  EXPECT_EQ(got, every_byte());
  // (A NUL before any other byte would be the port's opening NUL.)
  send_text(line, "." + every_byte());
  // 258 is the dot plus 256 values with 0xFF sent twice; substr(6) drops the server's two
  // commands. An answer to those would arrive before the dot and break the match.
  EXPECT_EQ(server.hear(258), "." + encoded.substr(6)) << "the agreement needed no answer; 0xFF doubled";
}

// A peer that sends nothing but protocol bytes, without end: every receive
// call still comes back (after one read), with no line byte.
TEST(TelnetEndpoint, EndlessProtocolBytesDoNotHoldTheCaller) {
  LoopbackServer server;
  SocketEndpoint line(at(server, true));
  ASSERT_TRUE(server.accept_one());
  const int peer = server.connection();
  std::thread flood([peer] {
    std::string nops;
    for (int i = 0; i < 32'768; ++i) nops += bytes({IAC, 241});
    // MSG_NOSIGNAL turns the shutdown below into a failed send that ends the loop; otherwise
    // SIGPIPE would kill the test process.
    while (send(peer, nops.data(), nops.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  for (int call = 0; call < 1000; ++call) {
    // Waiting for input first means that -1 stands for protocol bytes read and swallowed, not for
    // an empty socket.
    pollfd p{line.poll_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << "the flood keeps the line readable";
    ASSERT_EQ(line.receive(), -1);
  }
  // Must precede the join: it frees a send blocked on a full buffer, which would otherwise keep
  // the thread alive.
  shutdown(peer, SHUT_RDWR);
  flood.join();
}

}  // namespace
}  // namespace host
