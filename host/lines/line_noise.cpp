/*
 * Parses the noise setting and applies it to a line. Each NoisyLine holds two NoiseSource
 * generators, one for sending and one for receiving, and runs every byte through pass(), which
 * yields zero, one or two bytes. Sent results go straight to the wrapped line; received ones queue
 * in arrived_ until they are taken.
 */
#include "host/lines/line_noise.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

constexpr double kTwoToThe64 = 18446744073709551616.0;

bool parse_whole(const std::string& text, uint64_t& value) {
  if (text.empty() || !std::isdigit(uint8_t(text[0]))) return false;
  // The number must fill the whole text and fit in 64 bits; trailing characters or an overflow
  // make it fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "0.002", ".5", "1" or "1/500".
std::optional<double> parse_rate(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    // "1/500" gives 0.002 and "0/5" gives 0, while "3/2" is refused as above 1 and "1/0" for its
    // zero divisor.
    uint64_t over = 0, under = 0;
    if (!parse_whole(text.substr(0, slash), over) || !parse_whole(text.substr(slash + 1), under) ||
        under == 0 || over > under) {
      return std::nullopt;
    }
    return double(over) / double(under);
  }
  if (text.empty() || !(std::isdigit(uint8_t(text[0])) || text[0] == '.')) return std::nullopt;
  // Letting only digits and points through keeps out the signs, exponents and hex forms that
  // strtod() would accept. Text such as "1.2.3" passes here but stops strtod() early, and the end
  // check refuses it.
  for (char c : text) {
    if (!std::isdigit(uint8_t(c)) && c != '.') return std::nullopt;
  }
  char* end = nullptr;
  const double rate = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(rate) || rate > 1) return std::nullopt;
  return rate;
}

}  // namespace

std::optional<NoiseSettings> parse_noise(const std::string& text) {
  const size_t comma = text.find(',');
  const auto rate = parse_rate(text.substr(0, comma));
  if (!rate) return std::nullopt;
  NoiseSettings settings{*rate, 1};
  if (comma != std::string::npos && !parse_whole(text.substr(comma + 1), settings.seed)) {
    return std::nullopt;
  }
  return settings;
}

// A rate of 0.5 gives a threshold of 2^63, which half of all 64-bit draws fall below; a rate of 0
// gives 0, which none do. Rate 1 would need 2^64, too large for uint64_t, so always_ stands in for
// it.
NoiseSource::NoiseSource(const NoiseSettings& settings, uint32_t stream)
    : always_(settings.rate * kTwoToThe64 >= kTwoToThe64) {
  // seed_seq keeps 32 bits of each value, so the 64-bit seed goes in as two halves.
  std::seed_seq seeds{uint32_t(settings.seed), uint32_t(settings.seed >> 32), stream};
  generator_.seed(seeds);
  threshold_ = always_ ? 0 : uint64_t(settings.rate * kTwoToThe64);
}

NoiseSource::Damage NoiseSource::pass(uint8_t byte, uint8_t out[2], int& count) {
  if (!always_ && generator_() >= threshold_) {
    out[0] = byte;
    count = 1;
    return Damage::none;
  }
  // One draw settles everything: bits 0-1 choose the damage, bits 2-4 the bit to flip, bits 8-15
  // the extra byte. A draw of 0x14 has low bits 0 and then 5, so bit 5 is inverted and 0x41
  // becomes 0x61. Changing the number of draws changes the damage that a given seed produces.
  const uint64_t how = generator_();
  switch (how & 3) {
    case 0:
      out[0] = uint8_t(byte ^ (1u << ((how >> 2) & 7)));
      count = 1;
      return Damage::flipped;
    case 1:
      count = 0;
      return Damage::dropped;
    case 2:
      out[0] = out[1] = byte;
      count = 2;
      return Damage::doubled;
    default:
      out[0] = uint8_t(how >> 8);
      out[1] = byte;
      count = 2;
      return Damage::preceded;
  }
}

const char* damage_name(NoiseSource::Damage damage) {
  switch (damage) {
    case NoiseSource::Damage::none: return "none";
    case NoiseSource::Damage::flipped: return "flipped";
    case NoiseSource::Damage::dropped: return "dropped";
    case NoiseSource::Damage::doubled: return "doubled";
    case NoiseSource::Damage::preceded: return "preceded";
  }
  return "?";
}

// Port 0 uses streams 0 and 1, port 1 uses 2 and 3, so no two directions share a generator
// sequence.
NoisyLine::NoisyLine(std::unique_ptr<platform::LineEndpoint> line, const NoiseSettings& settings,
                     int port)
    : line_(std::move(line)),
      sent_(settings, uint32_t(2 * port)),
      received_(settings, uint32_t(2 * port + 1)) {}

void NoisyLine::send(uint8_t byte) {
  uint8_t out[2];
  int count = 0;
  const NoiseSource::Damage damage = sent_.pass(byte, out, count);
  if (damage != NoiseSource::Damage::none) {
    ++damaged_sent;
    if (on_damage) on_damage("tx", damage_name(damage));
  }
  for (int i = 0; i < count; ++i) line_->send(out[i]);
}

int NoisyLine::receive() {
  // A dropped byte leaves the queue empty, so reading goes on; returning -1 there would make the
  // line look idle while more bytes wait.
  while (arrived_.empty()) {
    const int byte = line_->receive();
    if (byte < 0) return -1;
    uint8_t out[2];
    int count = 0;
    const NoiseSource::Damage damage = received_.pass(uint8_t(byte), out, count);
    if (damage != NoiseSource::Damage::none) {
      ++damaged_received;
      if (on_damage) on_damage("rx", damage_name(damage));
    }
    arrived_.insert(arrived_.end(), out, out + count);
  }
  const uint8_t byte = arrived_.front();
  arrived_.pop_front();
  return byte;
}

}  // namespace host
