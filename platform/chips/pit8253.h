// The 8253 programmable interval timer: three counters and a control word
// at offsets 0..3; the machine maps them onto its ports or memory.
//
// Each counter has an input clock of its own (a machine may feed them from
// different oscillators) and an output that the machine wires where the
// counter's pulses go: an interrupt line, a serial controller's baud clock.
// The PC's BIOS leaves counter 0 in mode 3 (square wave) with count 0,
// which stands for 65,536: 1,193,182 Hz / 65,536, about 18.2 Hz on IRQ0.
//
// A counter runs in modes 2 and 3 (periodic) and 0 (one shot) once its
// count is written. Edge times are kept as input clock counts since an
// origin and turned into nanoseconds only for the timer's deadline, so a
// long run does not drift. A counter whose output nobody is wired to keeps
// no events armed; `count_loaded` tells the machine of every complete count
// written (what a baud clock's divider needs to know).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/cpu/scheduler.h"

namespace platform {

class Pit8253 {
 public:
  static constexpr int64_t kInputHz = 1'193'182;
  static constexpr int kCounters = 3;

  // How a counter is clocked and what it does at power-on.
  struct CounterSetup {
    int64_t input_hz = kInputHz;
    bool running = false;  // counting in `mode` with `count` from power-on
    uint8_t mode = 3;
    uint16_t count = 0;  // 0 stands for 65,536
  };
  // The PC's: all three counters on 1,193,182 Hz, counter 0 ticking at
  // about 18.2 Hz.
  static std::array<CounterSetup, kCounters> pc_setup();

  explicit Pit8253(Scheduler& scheduler, std::array<CounterSetup, kCounters> setup = pc_setup());
  ~Pit8253();
  Pit8253(const Pit8253&) = delete;
  Pit8253& operator=(const Pit8253&) = delete;

  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  // Power-on: each counter as its setup says.
  void reset();

  // Each counter's output line.
  std::array<std::function<void(bool)>, kCounters> output;
  // Called with the counter's number after a complete count is written.
  std::function<void(int)> count_loaded;

  // The effective count of a counter, 1..65536.
  uint32_t reload(int counter) const;
  uint8_t mode(int counter) const;
  int64_t input_hz(int counter) const;

 private:
  struct Counter;
  void write_control(uint8_t value);
  void write_count(int index, uint8_t value);
  uint8_t read_count(int index);

  std::array<std::unique_ptr<Counter>, kCounters> counters_;
};

}  // namespace platform
