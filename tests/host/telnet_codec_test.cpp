/*
 * Checks the telnet codec that stands between a serial line and a network connection. start()
 * gives the opening words of a connection, decode() splits arriving bytes into line data and
 * replies for the server, and encode() turns line bytes into network bytes. The codec remembers
 * what was agreed, so a result depends on the bytes that came before, and the tests call start()
 * before they decode or encode.
 */
#include "host/lines/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

using namespace telnet;

// Takes ints so that values such as 255 need no cast where char is signed, and so that a NUL is an
// ordinary element and does not end the string.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += char(b);
  return out;
}

// Two options the codec refuses and two commands it drops without an answer.
constexpr int TSPEED = 32, AUTHENTICATION = 37, NOP = 241, GA = 249;

// The names are in the order in which they are offered; the size is columns, then rows, as the
// window size reply sends them.
const TelnetTerminal kTerminal{{"CORVANE", "VT102"}, 80, 25};

struct Decoded {
  std::string line;
  std::string reply;
};

// Feeds one byte at a time, so the codec itself must hold a command that is not yet complete. It
// is taken by reference to let a later call go on from the same state.
Decoded decode(TelnetCodec& codec, const std::string& network) {
  Decoded out;
  for (char b : network) codec.decode(uint8_t(b), out.line, out.reply);
  return out;
}

struct DecodeCase {
  const char* what;
  std::string network;
  std::string line;
  std::string reply;
};

// A codec that has just said its opening words, fed what the server says.
TEST(TelnetCodec, FromTheNetwork) {
  // Each direction of an option is judged by itself: the server's WILL ECHO is accepted, its DO
  // ECHO refused. A repeated request gets no second answer, which keeps two sides from answering
  // each other for ever. Inside a subnegotiation a doubled IAC is data, so only IAC SE ends it.
  const DecodeCase cases[] = {
      {"plain text", "login: ", "login: ", ""},
      {"IAC IAC is 0xFF", bytes({'a', IAC, IAC, 'b'}), bytes({'a', 0xFF, 'b'}), ""},
      {"the server may echo", bytes({IAC, WILL, ECHO, 'x'}), "x", bytes({IAC, DO, ECHO})},
      {"we do not echo", bytes({IAC, DO, ECHO}), "", bytes({IAC, WONT, ECHO})},
      {"no go-ahead either way", bytes({IAC, WILL, SUPPRESS_GO_AHEAD, IAC, DO, SUPPRESS_GO_AHEAD}), "",
       bytes({IAC, DO, SUPPRESS_GO_AHEAD, IAC, WILL, SUPPRESS_GO_AHEAD})},
      {"binary as asked needs no answer", bytes({IAC, DO, BINARY, IAC, WILL, BINARY}), "", ""},
      {"binary refused needs no answer", bytes({IAC, DONT, BINARY, IAC, WONT, BINARY}), "", ""},
      {"the terminal type is told", bytes({IAC, DO, TERMINAL_TYPE}), "", bytes({IAC, WILL, TERMINAL_TYPE})},
      {"the window size is told at once",
       bytes({IAC, DO, WINDOW_SIZE}), "",
       bytes({IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 80, 0, 25, IAC, SE})},
      {"other options are refused", bytes({IAC, DO, TSPEED, IAC, WILL, AUTHENTICATION, IAC, WILL, TERMINAL_TYPE}),
       "", bytes({IAC, WONT, TSPEED, IAC, DONT, AUTHENTICATION, IAC, DONT, TERMINAL_TYPE})},
      {"a request repeated is answered once", bytes({IAC, WILL, ECHO, IAC, WILL, ECHO}), "",
       bytes({IAC, DO, ECHO})},
      {"an option turned off again", bytes({IAC, WILL, ECHO, IAC, WONT, ECHO, IAC, DO, WINDOW_SIZE, IAC, DONT, WINDOW_SIZE}),
       "",
       bytes({IAC, DO, ECHO, IAC, DONT, ECHO, IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 80, 0, 25, IAC,
              SE, IAC, WONT, WINDOW_SIZE})},
      {"DONT and WONT of what is off need no answer", bytes({IAC, DONT, ECHO, IAC, WONT, 3}), "", ""},
      {"a subnegotiation is skipped", bytes({'a', IAC, SB, 24, 1, IAC, IAC, 7, IAC, SE, 'b'}), "ab", ""},
      {"so is one we never agreed to", bytes({IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE}), "", ""},
      {"NOP and GA ignored", bytes({'a', IAC, NOP, IAC, GA, 'b'}), "ab", ""},
      {"CR NUL is CR", bytes({'a', '\r', 0, 'b'}), "a\rb", ""},
      {"CR LF stays", "a\r\nb", "a\r\nb", ""},
      {"NUL alone stays", bytes({'a', 0, 'b'}), bytes({'a', 0, 'b'}), ""},
      {"CR NUL NUL keeps the second", bytes({'\r', 0, 0}), bytes({'\r', 0}), ""},
      {"CR then IAC IAC", bytes({'\r', IAC, IAC}), bytes({'\r', 0xFF}), ""},
      {"in binary CR NUL is two bytes", bytes({IAC, WILL, BINARY, '\r', 0}), bytes({'\r', 0}), ""},
  };
  for (const DecodeCase& c : cases) {
    // A fresh codec for each case, as options agreed in one would change the replies in the next.
    TelnetCodec codec(kTerminal);
    // Binary is asked for in both directions here, so the server's later DO and WILL BINARY are
    // answers and need no reply.
    EXPECT_EQ(codec.start(), bytes({IAC, WILL, BINARY, IAC, DO, BINARY}));
    const Decoded got = decode(codec, c.network);
    EXPECT_EQ(got.line, c.line) << c.what;
    EXPECT_EQ(got.reply, c.reply) << c.what;
  }
}

// Each request for the terminal type gets the next name; the last one is
// repeated, which tells the server that the list has ended.
TEST(TelnetCodec, TerminalTypesInTurn) {
  TelnetCodec codec(kTerminal);
  codec.start();
  // The option must be agreed first: a request for the type without it gets no reply, as the table
  // above shows.
  EXPECT_EQ(decode(codec, bytes({IAC, DO, TERMINAL_TYPE})).reply, bytes({IAC, WILL, TERMINAL_TYPE}));
  const std::string send = bytes({IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE});
  auto is = [](const std::string& name) {
    return bytes({IAC, SB, TERMINAL_TYPE, TYPE_IS}) + name + bytes({IAC, SE});
  };
  EXPECT_EQ(decode(codec, send).reply, is("CORVANE"));
  EXPECT_EQ(decode(codec, send).reply, is("VT102"));
  EXPECT_EQ(decode(codec, send).reply, is("VT102"));
  // A new connection starts the list again.
  codec.start();
  decode(codec, bytes({IAC, DO, TERMINAL_TYPE}));
  EXPECT_EQ(decode(codec, send).reply, is("CORVANE"));
}

// Without a terminal to tell of, telnet is a plain cable: nothing asked
// for, everything refused.
TEST(TelnetCodec, APlainCableRefusesEverything) {
  TelnetCodec codec;
  // A codec made without a terminal does not ask for binary, and below it even refuses it.
  EXPECT_EQ(codec.start(), "");
  EXPECT_EQ(decode(codec, bytes({IAC, WILL, ECHO, IAC, DO, TERMINAL_TYPE, IAC, DO, BINARY})).reply,
            bytes({IAC, DONT, ECHO, IAC, WONT, TERMINAL_TYPE, IAC, WONT, BINARY}));
}

TEST(TelnetCodec, WindowSizeBytesOf255AreDoubled) {
  // Each size is two bytes, high byte first: 255 is 0, 255 and 0x1FF is 1, 255. Each 255 is sent
  // twice, since a single one would be read as the start of a command.
  TelnetCodec codec(TelnetTerminal{{"X"}, 255, 0x1FF});
  codec.start();
  EXPECT_EQ(decode(codec, bytes({IAC, DO, WINDOW_SIZE})).reply,
            bytes({IAC, WILL, WINDOW_SIZE, IAC, SB, WINDOW_SIZE, 0, 255, 255, 1, 255, 255, IAC, SE}));
}

// What one side encodes the other decodes back, in binary mode or not.
TEST(TelnetCodec, ToTheNetworkEveryByteCrosses) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  for (bool binary : {false, true}) {
    TelnetCodec codec(kTerminal);
    codec.start();
    // start() only asks for binary; the mode changes once the server agrees, in each direction
    // separately. In the other round no answer comes, and both stay off.
    if (binary) decode(codec, bytes({IAC, DO, BINARY, IAC, WILL, BINARY}));
    EXPECT_EQ(codec.ours_on(BINARY), binary);
    EXPECT_EQ(codec.servers_on(BINARY), binary);
    std::string network;
    for (char b : all) codec.encode(uint8_t(b), network);
    // 256 bytes plus one for the doubled 0xFF make 257; outside binary the NUL after CR makes 258.
    EXPECT_EQ(network.size(), binary ? 257u : 258u) << "0xFF doubled; outside binary CR as CR NUL";
    // In the input CR is followed by 14, so a CR NUL on the network can only have been put there
    // by encode().
    EXPECT_EQ(network.find(bytes({'\r', 0})) != std::string::npos, !binary);
    EXPECT_EQ(network.substr(network.size() - 2), bytes({IAC, IAC}));
    // The codec can read its own output because both directions are in the same mode.
    const Decoded got = decode(codec, network);
    EXPECT_EQ(got.line, all) << "binary " << binary;
    EXPECT_EQ(got.reply, "");
  }
}

}  // namespace
}  // namespace host
