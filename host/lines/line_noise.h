// The noisy line (--line-noise=RATE[,SEED]): a wrapper in front of a line
// that damages bytes in both directions, as a poor telephone line does, to
// prove that transfers survive it. RATE is the chance, from 0 to 1, that
// any one byte crossing the wrapper is damaged; a damaged byte is, with
// equal chances,
//
//   flipped    one of its eight bits inverted
//   dropped    lost on the way
//   doubled    arrives twice
//   preceded   a random byte arrives before it
//
// Each direction of each port draws from its own generator, seeded from
// SEED and the two, so the fate of the n-th byte each way depends on the
// seed alone and not on how the two directions interleave: the same seed
// gives the same damage on every run. Control lines (DTR, RTS, break,
// speed) pass unharmed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/cables/line_endpoint.h"

namespace host {

struct NoiseSettings {
  double rate = 0;  // chance per byte, 0 to 1
  uint64_t seed = 1;
};

// "RATE[,SEED]": RATE as a decimal fraction ("0.002") or "1/N"; SEED a
// whole number (default 1). Nothing when malformed or out of range.
std::optional<NoiseSettings> parse_noise(const std::string& text);

// One direction's damage: what becomes of each byte handed to it.
class NoiseSource {
 public:
  enum class Damage { none, flipped, dropped, doubled, preceded };
  NoiseSource(const NoiseSettings& settings, uint32_t stream);

  // The bytes that come out when `byte` goes in (none, one or two), and the
  // damage done.
  Damage pass(uint8_t byte, uint8_t out[2], int& count);

 private:
  std::mt19937_64 generator_;
  uint64_t threshold_;  // a draw below it damages the byte
  bool always_;         // rate 1: every draw damages
};

const char* damage_name(NoiseSource::Damage damage);

class NoisyLine : public platform::LineEndpoint {
 public:
  // `port` (0 for COM1) keeps the ports' damage apart under one seed.
  NoisyLine(std::unique_ptr<platform::LineEndpoint> line, const NoiseSettings& settings, int port);

  void send(uint8_t byte) override;
  int receive() override;
  void set_dtr(bool raised) override { line_->set_dtr(raised); }
  void set_rts(bool raised) override { line_->set_rts(raised); }
  void set_break(bool on) override { line_->set_break(on); }
  void set_speed(uint32_t bits_per_second) override { line_->set_speed(bits_per_second); }
  int poll_fd() const override { return arrived_.empty() ? line_->poll_fd() : -1; }

  platform::LineEndpoint& inner() { return *line_; }
  // Told of every damaged byte: "tx" or "rx" and the damage's name.
  std::function<void(const char* direction, const char* damage)> on_damage;

  uint64_t damaged_sent = 0;
  uint64_t damaged_received = 0;

 private:
  std::unique_ptr<platform::LineEndpoint> line_;
  NoiseSource sent_;
  NoiseSource received_;
  std::deque<uint8_t> arrived_;  // bytes come through, not yet taken
};

}  // namespace host
