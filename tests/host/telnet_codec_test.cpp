#include "host/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

using namespace telnet;

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += char(b);
  return out;
}

struct DecodeCase {
  const char* what;
  std::string network;
  std::string line;
  std::string reply;
};

TEST(TelnetCodec, FromTheNetwork) {
  const DecodeCase cases[] = {
      {"plain text", "login: ", "login: ", ""},
      {"IAC IAC is 0xFF", bytes({'a', IAC, IAC, 'b'}), bytes({'a', 0xFF, 'b'}), ""},
      {"DO is refused", bytes({IAC, DO, 1, 'x'}), "x", bytes({IAC, WONT, 1})},
      {"WILL is refused", bytes({IAC, WILL, 3}), "", bytes({IAC, DONT, 3})},
      {"DONT and WONT need no answer", bytes({IAC, DONT, 1, IAC, WONT, 3}), "", ""},
      {"several requests", bytes({IAC, DO, 24, IAC, WILL, 1, IAC, DO, 31}), "",
       bytes({IAC, WONT, 24, IAC, DONT, 1, IAC, WONT, 31})},
      {"subnegotiation skipped", bytes({'a', IAC, SB, 24, 1, IAC, IAC, 7, IAC, SE, 'b'}), "ab", ""},
      {"NOP and GA ignored", bytes({'a', IAC, 241, IAC, 249, 'b'}), "ab", ""},
      {"CR NUL is CR", bytes({'a', '\r', 0, 'b'}), "a\rb", ""},
      {"CR LF stays", "a\r\nb", "a\r\nb", ""},
      {"NUL alone stays", bytes({'a', 0, 'b'}), bytes({'a', 0, 'b'}), ""},
      {"CR NUL NUL keeps the second", bytes({'\r', 0, 0}), bytes({'\r', 0}), ""},
      {"CR then IAC IAC", bytes({'\r', IAC, IAC}), bytes({'\r', 0xFF}), ""},
  };
  for (const DecodeCase& c : cases) {
    TelnetCodec codec;
    std::string line, reply;
    for (char b : c.network) codec.decode(uint8_t(b), line, reply);
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(reply, c.reply) << c.what;
  }
}

TEST(TelnetCodec, ToTheNetworkEveryByteCrosses) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  std::string network;
  for (char b : all) TelnetCodec::encode(uint8_t(b), network);
  EXPECT_EQ(network.size(), 258u) << "CR and 0xFF take two bytes each";
  EXPECT_NE(network.find(bytes({'\r', 0})), std::string::npos);
  EXPECT_EQ(network.substr(network.size() - 2), bytes({IAC, IAC}));
  // What one side encodes the other decodes back.
  TelnetCodec codec;
  std::string line, reply;
  for (char b : network) codec.decode(uint8_t(b), line, reply);
  EXPECT_EQ(line, all);
  EXPECT_EQ(reply, "");
}

}  // namespace
}  // namespace host
