/*
 * Checks the reading of noise settings and the NoisyLine wrapper, which damages bytes passing
 * either way between its caller and the line it owns. FarEnd is that inner line and records what
 * reaches it. Noisy joins the two and files each reported damage under the index of the byte
 * concerned, and check_damage then replays input against output to see that the reports are true.
 * The last test puts a TracedLine around the wrapper and looks for the same damage in the trace.
 */
#include "host/lines/line_noise.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/lines/line_trace.h"
#include "temp_dir.h"

namespace host {
namespace {

// The line behind the noise: keeps what reaches it, says what it is given.
class FarEnd : public platform::LineEndpoint {
 public:
  void send(uint8_t byte) override { got += char(byte); }
  int receive() override {
    if (to_say.empty()) return -1;
    const uint8_t byte = uint8_t(to_say.front());
    to_say.erase(0, 1);
    // Counts the bytes handed out, so said - 1 is the index of the latest one, which the damage
    // reports and the descriptor test rely on.
    ++said;
    return byte;
  }
  // Upper case for on, lower case for off, and speeds as digits, so the order of the calls can be
  // read from one string.
  void set_dtr(bool raised) override { controls += raised ? "D" : "d"; }
  void set_rts(bool raised) override { controls += raised ? "R" : "r"; }
  void set_break(bool on) override { controls += on ? "B" : "b"; }
  void set_speed(uint32_t bits) override { controls += std::to_string(bits); }
  // Never polled; just a number to recognise when the wrapper passes it through.
  int poll_fd() const override { return 42; }

  std::string got;
  std::string to_say;
  size_t said = 0;
  std::string controls;
};

struct Noisy {
  explicit Noisy(NoiseSettings settings, int port = 0)
      : far(new FarEnd), line(std::unique_ptr<platform::LineEndpoint>(far), settings, port) {
    // Captures this, so the reports go to the maps of this very object.
    line.on_damage = [this](const char* direction, const char* damage) {
      // Sending, the damage is the byte's being sent; receiving, the one
      // just taken from the far end.
      const size_t index = std::string(direction) == "tx" ? sent : far->said - 1;
      (std::string(direction) == "tx" ? tx_damage : rx_damage)[index] = damage;
    };
  }
  void send(const std::string& bytes) {
    for (char c : bytes) {
      line.send(uint8_t(c));
      // Counted after the call, so that during it sent is still the index of the byte being
      // damaged.
      ++sent;
    }
  }
  std::string receive_all() {
    std::string got;
    // Takes -1 to mean that nothing is left. A byte the noise drops must therefore not come back
    // as -1, or the loop would end too soon.
    for (int b; (b = line.receive()) >= 0;) got += char(b);
    return got;
  }

  // Points into the FarEnd that line owns. It must stay declared before line, because members are
  // initialised in that order and line is built from it.
  FarEnd* far;
  NoisyLine line;
  size_t sent = 0;
  std::map<size_t, std::string> tx_damage, rx_damage;
};

std::string pattern_bytes(size_t n) {
  std::string bytes;
  // 37 is odd, so 256 steps visit every byte value once; i / 256 then shifts the next run by one.
  // Index 1 gives 37, index 256 gives 1.
  for (size_t i = 0; i < n; ++i) bytes += char((i * 37 + i / 256) & 0xFF);
  return bytes;
}

// Walks what came out against what went in and the damage reported for
// each byte, and counts the kinds; fails where the two disagree.
std::map<std::string, int> check_damage(const std::string& in, const std::string& out,
                                        const std::map<size_t, std::string>& damage) {
  std::map<std::string, int> kinds;
  // Position in the output; it runs ahead of or behind i as bytes are added or dropped.
  size_t at = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const auto found = damage.find(i);
    const std::string kind = found == damage.end() ? "none" : found->second;
    ++kinds[kind];
    const uint8_t b = uint8_t(in[i]);
    // Gives -1 past the end, which equals no byte and differs from each in far more than one bit,
    // so missing output fails in the branches that take a byte.
    auto take = [&]() -> int { return at < out.size() ? uint8_t(out[at++]) : -1; };
    if (kind == "none") {
      EXPECT_EQ(take(), b) << "byte " << i;
    } else if (kind == "flipped") {
      const int got = take();
      // The exclusive or leaves just the bits that differ.
      EXPECT_EQ(__builtin_popcount(unsigned(got ^ b)), 1) << "byte " << i << ": one bit, not "
                                                          << got << " for " << int(b);
    } else if (kind == "doubled") {
      EXPECT_EQ(take(), b) << "byte " << i;
      EXPECT_EQ(take(), b) << "byte " << i;
    } else if (kind == "preceded") {
      // The stray byte may have any value; only its presence can be checked.
      EXPECT_GE(take(), 0) << "byte " << i << ": the stray byte";
      EXPECT_EQ(take(), b) << "byte " << i;
    } else {
      // A dropped byte takes nothing from the output. A kind not known here fails as well.
      EXPECT_EQ(kind, "dropped") << "byte " << i;
    }
    // One mismatch puts the two positions out of step, and every later byte would be reported too.
    if (testing::Test::HasFailure()) return kinds;
  }
  EXPECT_EQ(at, out.size()) << "bytes came out that did not go in";
  return kinds;
}

TEST(LineNoise, RatesAndSeedsAsWritten) {
  // The seed is 1 when none is given, and 0 is a seed like any other. The largest 64-bit seed is
  // accepted; the list below has the next number, which must be refused and not wrap to 0.
  const struct {
    const char* text;
    double rate;
    uint64_t seed;
  } good[] = {
      {"0.01", 0.01, 1},       {".5,9", 0.5, 9},  {"1", 1, 1},
      {"0", 0, 1},             {"1/500", 0.002, 1}, {"1/5,18446744073709551615", 0.2, UINT64_MAX},
      {"3/3,0", 1, 0},
  };
  for (const auto& c : good) {
    const auto settings = parse_noise(c.text);
    ASSERT_TRUE(settings.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(settings->rate, c.rate) << c.text;
    EXPECT_EQ(settings->seed, c.seed) << c.text;
  }
  // The rate has to lie from 0 to 1 and the whole text has to fit the form. Exponents, hex, nan,
  // inf and leading spaces, all of which strtod would take, are refused.
  for (const char* bad : {"", "1.5", "-0.1", "2", "1/0", "3/2", "/5", "1/", "0.1,", "0.1,x",
                          "0.1,-3", "0.1,1,2", "0.1,18446744073709551616", "1e-3", "nan", "inf",
                          " 0.1", "0.1 ", "0x1p-3", "1..2", "1/2/3", "five"}) {
    EXPECT_FALSE(parse_noise(bad).has_value()) << "'" << bad << "'";
  }
}

TEST(NoisyLine, EachKindOfDamageDoesWhatItSaysAtTheRateAsked) {
  const std::string data = pattern_bytes(40000);
  Noisy noisy({0.05, 3});
  noisy.send(data);
  noisy.far->to_say = data;
  const std::string received = noisy.receive_all();
  // Holds references, so both strings and both maps have to outlive the loop below.
  struct Direction {
    const char* name;
    const std::string& out;
    const std::map<size_t, std::string>& damage;
    uint64_t counted;
  } directions[] = {{"tx", noisy.far->got, noisy.tx_damage, noisy.line.damaged_sent},
                    {"rx", received, noisy.rx_damage, noisy.line.damaged_received}};
  for (const Direction& d : directions) {
    SCOPED_TRACE(d.name);
    std::map<std::string, int> kinds = check_damage(data, d.out, d.damage);
    // 2000 expected; the binomial's spread is 44.
    EXPECT_NEAR(double(d.damage.size()), 2000, 250);
    EXPECT_EQ(d.counted, d.damage.size());
    for (const char* kind : {"flipped", "dropped", "doubled", "preceded"}) {
      // 2000 damaged bytes over four kinds make 500 each, with a spread of about 22. Both margins
      // are more than five spreads wide, and the fixed seed gives the same counts on every run.
      EXPECT_NEAR(kinds[kind], 500, 125) << kind;
    }
  }
}

TEST(NoisyLine, TheSameSeedDamagesTheSameBytesHoweverTheDirectionsInterleave) {
  const std::string data = pattern_bytes(5000);
  // One line sends everything, then takes everything; the other takes a
  // byte after each one sent.
  Noisy first({0.02, 77});
  first.send(data);
  first.far->to_say = data;
  const std::string first_received = first.receive_all();
  Noisy second({0.02, 77});
  second.far->to_say = data;
  std::string second_received;
  for (char c : data) {
    second.send(std::string(1, c));
    const int b = second.line.receive();
    if (b >= 0) second_received += char(b);
  }
  // Doubled and preceded bytes add to the output, so one receive for each byte sent need not empty
  // the line.
  second_received += second.receive_all();
  // These hold only if neither direction's damage depends on how much has passed the other way.
  EXPECT_EQ(first.tx_damage, second.tx_damage);
  EXPECT_EQ(first.rx_damage, second.rx_damage);
  EXPECT_EQ(first.far->got, second.far->got);
  EXPECT_EQ(first_received, second_received);
  // Two lines without any damage would also compare equal, so there has to be some.
  EXPECT_FALSE(first.tx_damage.empty());

  // Another seed, another port or the other direction: other damage.
  Noisy other_seed({0.02, 78});
  other_seed.send(data);
  Noisy other_port({0.02, 77}, 1);
  other_port.send(data);
  EXPECT_NE(other_seed.tx_damage, first.tx_damage);
  EXPECT_NE(other_port.tx_damage, first.tx_damage);
  EXPECT_NE(first.rx_damage, first.tx_damage);
}

TEST(NoisyLine, RateNoughtLeavesEveryByteAndRateOneDamagesEach) {
  const std::string data = pattern_bytes(3000);
  Noisy clean({0, 5});
  clean.send(data);
  clean.far->to_say = data;
  EXPECT_EQ(clean.receive_all(), data);
  EXPECT_EQ(clean.far->got, data);
  // The maps are checked as well, since a report without real damage would leave the bytes equal.
  EXPECT_TRUE(clean.tx_damage.empty() && clean.rx_damage.empty());

  Noisy every({1, 5});
  every.send(data);
  every.far->to_say = data;
  const std::string received = every.receive_all();
  EXPECT_EQ(every.tx_damage.size(), data.size());
  EXPECT_EQ(every.rx_damage.size(), data.size());
  check_damage(data, every.far->got, every.tx_damage);
  check_damage(data, received, every.rx_damage);
}

TEST(NoisyLine, ControlLinesPassAndHeldBytesAreNotWaitedForOnTheDescriptor) {
  Noisy noisy({1, 11});
  noisy.line.set_dtr(true);
  noisy.line.set_rts(false);
  noisy.line.set_break(true);
  noisy.line.set_speed(9600);
  // DTR raised, RTS dropped, break on, then the speed: even at rate one the controls arrive whole
  // and in order.
  EXPECT_EQ(noisy.far->controls, "DrB9600");
  EXPECT_EQ(noisy.line.poll_fd(), 42);
  // Every byte damaged: a doubled or preceded one leaves a byte waiting
  // in the wrapper, which the descriptor would not announce.
  noisy.far->to_say = pattern_bytes(200);
  int held = 0;
  while (noisy.line.receive() >= 0) {
    // The byte the last receive came from, since bytes dropped on the way were taken from the far
    // end before it.
    const std::string& last = noisy.rx_damage[noisy.far->said - 1];
    const bool two_came = last == "doubled" || last == "preceded";
    if (two_came) {
      ++held;
      // A caller sleeping on the far end's descriptor would not wake for the byte held here, so
      // none is offered until that byte has been taken.
      EXPECT_EQ(noisy.line.poll_fd(), -1);
      EXPECT_GE(noisy.line.receive(), 0);
    }
    EXPECT_EQ(noisy.line.poll_fd(), 42);
  }
  // Makes sure the branch for held bytes ran at all.
  EXPECT_GT(held, 0);
}

TEST(NoisyLine, TheTraceRecordsEachDamage) {
  host_test::TempDir dir;
  LineClock clock;
  {
    // The inner block destroys the line and then the trace it refers to, both before the file is
    // read back.
    TraceFile trace(dir.file("line.trace"), clock);
    auto far = std::make_unique<FarEnd>();
    FarEnd* far_end = far.get();
    far_end->to_say = "AB";
    // The trace sits outside the noise, so it shows the byte as the caller sent it, 78 being 'x'
    // in hex, with the damage as a separate note.
    TracedLine traced(std::make_unique<NoisyLine>(std::move(far), NoiseSettings{1, 4}, 0), "COM1",
                      trace);
    traced.send('x');
    while (traced.receive() >= 0) {
    }
  }
  const std::string text = host_test::read_file(dir.file("line.trace"));
  EXPECT_NE(text.find(" COM1 tx 78 |x|\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" COM1 noise tx "), std::string::npos) << text;
  size_t rx_notes = 0;
  for (size_t at = 0; (at = text.find(" COM1 noise rx ", at)) != std::string::npos; ++at) ++rx_notes;
  // At rate one both 'A' and 'B' are damaged, which gives one note each.
  EXPECT_EQ(rx_notes, 2u) << text;
}

}  // namespace
}  // namespace host
