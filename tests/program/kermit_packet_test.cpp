// The Kermit packet layer: packets on the line, reading with its
// resynchronisation and mark wait, the Send-Init negotiation, and the data
// encoding as it leaves in the program's data packets.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "kermit/kermit_link.h"
#include "kermit/kermit_packet.h"
#include "machine/machine.h"
#include "program/kermit_peers.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"
#include "xmodem/status_window.h"

namespace {

using namespace kermit_test;

rig::RigOptions options(uint16_t parity = 0) {
  return {.command_tail = {},
          .drive_size_bytes = 0,
          .patches = {{patch_offset::baud_rate, 9600},
                      {patch_offset::transfer_mode, 5},
                      {patch_offset::parity, parity}}};
}

std::string seven_bits(std::string s) {
  for (char& c : s) c = char(c & 0x7F);
  return s;
}

TEST(KermitPacket, ImagesOnTheLine) {
  struct Case {
    const char* what;
    uint16_t parity;
    char type;
    bool send_init;  // data: the program's own Send-Init parameters
    std::string line;
  };
  const Case cases[] = {
      {"ACK of packet 0", 0, 'Y', false, "\x01# Y>\r"},
      {"NAK of packet 0", 0, 'N', false, "\x01# N3\r"},
      {"Send-Init, parity None", 0, 'S', true, "\x01, S~H @-#N1~2\r"},
      {"Send-Init, parity Even", 2, 'S', true, "\x01, S~H @-#&1~M\r"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(c.parity));
    size_t from = 0;
    rig.run([&] {
      kermit_init();
      delay_10ms(5);  // start-up's NUL has left
      from = rig.peer().sent.size();
      uint8_t data[kPacketDataSize];
      const int count = c.send_init ? my_params(data) : 0;
      send_packet(uint8_t(c.type), 0, count, data);
      delay_10ms(5);
    });
    const std::string sent = rig.peer().sent.substr(from);
    EXPECT_EQ(seven_bits(sent), c.line) << c.what;
    if (c.parity == 2) {
      for (unsigned char b : sent) EXPECT_EQ(__builtin_parity(b), 0) << c.what << " even parity";
    }
  }
}

TEST(KermitPacket, ReadingWithResynchronisationAndTheMarkWait) {
  struct Case {
    const char* what;
    std::string line;
    char type;            // 0: no packet
    std::string data;
    double most_seconds;  // the read is over within this much virtual time
  };
  const std::string d = packet('D', 5, "hello");
  const std::string unterminated = d.substr(0, d.size() - 1);
  // "ab" and a third byte that matches as the check of "axb": with a stray
  // "x" after the "a", LEN ends the packet one byte early, at a check that
  // holds.
  const std::string matching = packet('D', 5, "axb").substr(7, 1);
  const std::string lengthened = packet('D', 5, "ab" + matching).insert(5, "x");
  const Case cases[] = {
      {"a packet longer than its LEN, its check matching", lengthened, 0, "", 1},
      {"no terminator after the check", unterminated, 'D', "hello", 1},
      {"a mark right after the check: the next packet instead",
       packet('D', 4, "first").substr(0, 10) + d, 'D', "hello", 1},
      {"a packet", d, 'D', "hello", 1},
      {"the peer's CR and noise before the mark", "\r\nxy" + d, 'D', "hello", 1},
      {"a SOH in the middle: the next packet replaces the cut one",
       packet('D', 4, "lost tail").substr(0, 7) + d, 'D', "hello", 1},
      {"a bad check", d.substr(0, d.size() - 2) + "!\r", 0, "", 1},
      {"30 stray bytes and then the packet: too late", std::string(30, 'x') + d, 0, "", 1},
      {"29 stray bytes and then the packet", std::string(29, 'x') + d, 'D', "hello", 1},
      {"31 bytes of garbage end the wait before any time-out", std::string(31, 'g'), 0, "", 0.5},
      {"LEN below the header", "\x01\"\x25" "D", 0, "", 1},
      {"LEN past the buffer", std::string("\x01\x7F") + " D" + std::string(124, 'a'), 0, "", 1},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    uint8_t type = 1;
    std::string data;
    double started = 0, ended = 0;
    rig.run([&] {
      kermit_init();
      started = rig.now();
      rig.peer().say(c.line);
      int count = -1, seq = -1;
      uint8_t buffer[kPacketDataSize + 1];
      type = read_packet(count, seq, buffer, Reply::none);
      ended = rig.now();
      if (type != 0) data.assign(reinterpret_cast<char*>(buffer), size_t(count));
    });
    EXPECT_EQ(type, uint8_t(c.type)) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
    EXPECT_LT(ended - started, c.most_seconds) << c.what;
  }
}

// With an answer to follow, its mark leaves once the check holds and
// reaches the far end while the packet's terminator is still coming in; the
// answer goes out whole, with one mark, whatever the read decided. The
// line's echo of that mark is not taken for a new packet.
TEST(KermitPacket, TheAnswersMarkCrossesTheTerminator) {
  struct Case {
    const char* what;
    std::string line;
    bool echo;       // the far end sends back every byte it gets
    char type;       // what the read gives
    bool early;      // the mark went before the terminator came in
  };
  const std::string d = packet('D', 5, "hello");
  const std::string matching = packet('D', 5, "axb").substr(7, 1);
  const std::string lengthened = packet('D', 5, "ab" + matching).insert(5, "x");
  const Case cases[] = {
      {"a packet", d, false, 'D', true},
      {"a packet on an echoing line", d, true, 'D', true},
      {"an echoing line, no terminator", d.substr(0, d.size() - 1), true, 'D', true},
      {"a packet longer than its LEN, its check matching", lengthened, false, 0, true},
      {"an error packet: no answer follows it", packet('E', 5, "gone"), false, 'E', false},
  };
  constexpr double kCharacter = 10.0 / 9600;
  for (const Case& c : cases) {
    rig::Rig rig(options());
    double mark_at = -1, read_at = 0;
    uint8_t type = 1;
    size_t answer_from = 0;
    rig.peer().on_byte = [&](uint8_t byte) {
      if (byte == 0x01 && mark_at < 0) mark_at = rig.now();
      if (c.echo) rig.peer().say(std::string(1, char(byte)));
    };
    rig.run([&] {
      kermit_init();
      delay_10ms(10);  // start-up's own NUL has gone
      answer_from = rig.peer().sent.size();
      rig.peer().say(c.line);
      int count = -1, seq = -1;
      uint8_t buffer[kPacketDataSize + 1];
      type = read_packet(count, seq, buffer, Reply::follows);
      read_at = rig.now();
      send_packet(type == 0 ? 'N' : 'Y', 5, 0, buffer);
      delay_10ms(10);
    });
    EXPECT_EQ(type, uint8_t(c.type)) << c.what;
    EXPECT_EQ(rig.peer().sent.substr(answer_from), packet(type == 0 ? 'N' : 'Y', 5, ""))
        << c.what;
    if (c.early) {
      EXPECT_LT(mark_at, read_at + kCharacter / 2) << c.what;
    } else {
      EXPECT_GT(mark_at, read_at + kCharacter / 2) << c.what;
    }
  }
}

// A transfer that ends after a read that began an answer closes the mark
// with the terminator; with no answer begun nothing is sent.
TEST(KermitPacket, AnAnswerBegunAndNotSentIsClosed) {
  for (const Reply reply : {Reply::follows, Reply::none}) {
    rig::Rig rig(options());
    size_t from = 0;
    rig.run([&] {
      kermit_init();
      delay_10ms(10);  // start-up's own NUL has gone
      from = rig.peer().sent.size();
      rig.peer().say(packet('Y', 3, ""));
      int count, seq;
      uint8_t buffer[kPacketDataSize + 1];
      EXPECT_EQ(read_packet(count, seq, buffer, reply), 'Y');
      finish_answer();
      finish_answer();
      delay_10ms(10);
    });
    EXPECT_EQ(rig.peer().sent.substr(from), reply == Reply::follows ? "\x01\r" : "");
  }
}

TEST(KermitPacket, SilenceEndsTheMarkWaitAfterThirtySeconds) {
  rig::Rig rig(options());
  double waited = 0;
  uint8_t type = 1;
  rig.run([&] {
    kermit_init();
    const double started = rig.now();
    int count, seq;
    uint8_t buffer[kPacketDataSize + 1];
    type = read_packet(count, seq, buffer, Reply::none);
    waited = rig.now() - started;
  });
  EXPECT_EQ(type, 0);
  // 30 reads of a second each, each up to a tick late.
  EXPECT_GE(waited, 30);
  EXPECT_LT(waited, 32);
}

TEST(KermitLinkParams, TakeParams) {
  struct Case {
    const char* what;
    uint16_t parity;
    std::string peer;
    uint16_t ebq_on, rpt_on, try_limit;
    int16_t send_size, max_data;
  };
  const Case cases[] = {
      {"two fields, parity None", 0, "~*", 0, 0, 20, 94, 90},
      {"two fields, parity Even", 2, "~*", 1, 0, 20, 94, 89},
      {"QBIN Y to our & (parity Even)", 2, peer_params('Y'), 1, 1, 20, 94, 87},
      {"QBIN Y to our refusal (parity None)", 0, peer_params('Y'), 0, 1, 20, 94, 88},
      {"QBIN &, asked by the peer", 0, peer_params('&'), 1, 1, 20, 94, 87},
      {"QBIN N", 2, peer_params('N'), 0, 1, 20, 94, 88},
      {"QBIN # equal to the quote", 2, peer_params('#'), 0, 1, 20, 94, 88},
      {"QBIN ~ equal to the repeat prefix", 2, peer_params('~'), 0, 1, 20, 94, 88},
      {"no repeat counts", 0, peer_params('N', ' '), 0, 0, 20, 94, 90},
      {"TIME 60", 0, "~\\", 0, 0, 60, 94, 90},
      {"TIME 100 is cut to 94", 0, "~\x84", 0, 0, 94, 94, 90},
      {"MAXL 40", 0, "H*", 0, 0, 20, 40, 36},
      {"MAXL above 94 is ignored", 0, "\x7F*", 0, 0, 20, 94, 90},
      {"MAXL 5 is raised to 10", 2, std::string("%*") + " @-#Y1~", 1, 1, 20, 10, 3},
      {"a blank MAXL is the default 80", 0, " *", 0, 0, 20, 80, 76},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(c.parity));
    KermitLink link;
    uint16_t limit = 0;
    rig.run([&] {
      kermit_init();
      take_params(reinterpret_cast<const uint8_t*>(c.peer.data()), int(c.peer.size()));
      link = kermit_link;
      limit = try_limit;
    });
    EXPECT_EQ(link.ebq_on, c.ebq_on) << c.what;
    EXPECT_EQ(link.rpt_on, c.rpt_on) << c.what;
    EXPECT_EQ(limit, c.try_limit) << c.what;
    EXPECT_EQ(link.send_size, c.send_size) << c.what;
    EXPECT_EQ(link.max_data, c.max_data) << c.what;
  }
}

TEST(KermitLinkParams, EndOfLineQuoteAndPaddingFromThePeer) {
  rig::Rig rig(options());
  KermitLink link;
  size_t from = 0;
  // NPAD 2 of "A" (PADC is ctl("A")), EOL LF, QCTL "!".
  const std::string peer = std::string("~*\"") + char('A' ^ 0x40) + '*' + '!' + 'N' + '1' + '~';
  rig.run([&] {
    kermit_init();
    take_params(reinterpret_cast<const uint8_t*>(peer.data()), int(peer.size()));
    link = kermit_link;
    delay_10ms(5);
    from = rig.peer().sent.size();
    send_packet('Y', 0, 0, nullptr);
    delay_10ms(5);
  });
  EXPECT_EQ(link.quote_char, '!');
  EXPECT_EQ(rig.peer().sent.substr(from), "AA\x01# Y>\n");
}

// A prefix the peer proposes that would come out of a quote as some other
// character ("?" and "@" to "_"), that is no printable character, or that
// another prefix already is, is not used: the data must decode as they
// were encoded.
TEST(KermitLinkParams, PrefixesThatCannotWorkAreNotTaken) {
  struct Case {
    const char* what;
    std::string peer;  // QCTL, QBIN, CHKT, REPT after the first five fields
    uint8_t quote_char;
    uint16_t ebq_on, rpt_on;
  };
  const std::string first = "~* @-";
  const Case cases[] = {
      {"all three usable", first + "!&1`", '!', 1, 1},
      {"REPT NUL (the fuzzer's find)", first + std::string("#\x05\x02\0", 4), '#', 0, 0},
      {"QCTL @", first + "@&1~", '#', 1, 1},
      {"QCTL DEL", first + "\x7F&1~", '#', 1, 1},
      {"QCTL above 126", first + "\xA3&1~", '#', 1, 1},
      {"REPT _", first + "#&1_", '#', 1, 0},
      {"REPT ?", first + "#&1?", '#', 1, 0},
      {"REPT equal to QCTL", first + "!&1!", '!', 1, 0},
      {"QBIN ^", first + "#^1~", '#', 0, 1},
      {"QBIN backquote", first + "#`1~", '#', 1, 1},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options(2));
    KermitLink link;
    rig.run([&] {
      kermit_init();
      take_params(reinterpret_cast<const uint8_t*>(c.peer.data()), int(c.peer.size()));
      link = kermit_link;
    });
    EXPECT_EQ(link.quote_char, c.quote_char) << c.what;
    EXPECT_EQ(link.ebq_on, c.ebq_on) << c.what;
    EXPECT_EQ(link.rpt_on, c.rpt_on) << c.what;
  }
}

// What the program's first data packet carries for a file, with the
// peer's answer to the Send-Init deciding the prefixes.
TEST(KermitEncoding, FileBytesInTheDataPacket) {
  struct Case {
    const char* what;
    std::string file;
    char qbin;  // the peer's: "&" asks for eighth-bit prefixing, "N" refuses it
    char rept;
    std::string data;
  };
  const Case cases[] = {
      {"run of 4", "AAAA", 'N', '~', "~$A"},
      {"run of 3", "AAA", 'N', '~', "~#A"},
      {"pair", "AA", 'N', '~', "AA"},
      {"run of 94", std::string(94, 'A'), 'N', '~', "~~A"},
      {"run of 95", std::string(95, 'A'), 'N', '~', "~~AA"},
      {"runs without repeat counts", "AAAA", 'N', ' ', "AAAA"},
      {"CR LF", "\r\n", 'N', '~', "#M#J"},
      {"DEL", "\x7F", 'N', '~', "#?"},
      {"the quote", "#", 'N', '~', "##"},
      {"the repeat prefix", "~", 'N', '~', "#~"},
      {"a pair of the repeat prefix", "~~", 'N', '~', "#~#~"},
      {"the repeat prefix without repeat counts", "~", 'N', ' ', "~"},
      {"the eighth-bit prefix", "&", '&', '~', "#&"},
      {"& without eighth-bit prefixing", "&", 'N', '~', "&"},
      {"0xE1 prefixed", "\xE1", '&', '~', "&a"},
      {"0x81 prefixed", "\x81", '&', '~', "&#A"},
      {"0x81 not prefixed", "\x81", 'N', '~', "#\xC1"},
      {"five CRs", "\r\r\r\r\r", 'N', '~', "~%#M"},
  };
  for (const Case& c : cases) {
    rig::Rig rig(options());
    xmodem_test::write_file(rig.drive_dir() + "/F.BIN", c.file);
    KermitReceiver receiver(rig, peer_params(c.qbin, c.rept));
    rig.type(1.0, "\x1btf.bin\r");
    xmodem_test::run_until_shown(rig, "All Files Sent OK", 60);
    std::string first_data = "(none)";
    for (const Packet& p : receiver.packets)
      if (p.type == 'D') {
        first_data = p.data;
        break;
      }
    EXPECT_EQ(first_data, c.data) << c.what;
    ASSERT_EQ(receiver.files.size(), 1u) << c.what;
    EXPECT_EQ(receiver.files[0].data, c.file) << c.what;
  }
}

// Packets fill to max_data and no further than the peer's length allows,
// whatever the last character costs; and every byte value arrives.
TEST(KermitEncoding, PacketsStayWithinThePeersLength) {
  struct Case {
    const char* what;
    std::string file;
    std::string params;
    size_t longest_data;  // send_size - 3
    int offsets;          // runs with 0 to offsets - 1 plain bytes first
  };
  std::string every, pairs;
  for (int i = 0; i < 256; ++i) every += char(i);
  for (int i = 0; i < 100; ++i) pairs += "x\x81\x81";
  const Case cases[] = {
      {"every byte, prefixes on", every + every, peer_params('&'), 91, 1},
      {"pairs of eighth-bit controls at every offset", pairs, peer_params('&'), 91, 7},
      {"MAXL 40", every, std::string("H*") + " @-#&1~", 37, 1},
  };
  for (const Case& c : cases) {
    for (int offset = 0; offset < c.offsets; ++offset) {
      rig::Rig rig(options());
      const std::string file = std::string(size_t(offset), 'z') + c.file;
      xmodem_test::write_file(rig.drive_dir() + "/F.BIN", file);
      KermitReceiver receiver(rig, c.params);
      rig.type(1.0, "\x1btf.bin\r");
      xmodem_test::run_until_shown(rig, "All Files Sent OK", 120);
      for (const Packet& p : receiver.packets) {
        EXPECT_LE(p.data.size(), c.longest_data) << c.what << " offset " << offset;
        EXPECT_TRUE(p.check_ok);
      }
      ASSERT_EQ(receiver.files.size(), 1u) << c.what;
      EXPECT_EQ(receiver.files[0].data, file) << c.what << " offset " << offset;
    }
  }
}

}  // namespace
