// The 8253 programmable interval timer. The machine maps its four ports
// at 0x40..0x43 (offsets 0..3: counters 0..2, control word). Counter 0's
// output drives IRQ0; the BIOS leaves it in mode 3 (square wave) with count
// 0, which stands for 65,536: 1,193,182 Hz / 65,536, about 18.2 Hz.
//
// Counter 0 runs in modes 2 and 3 (periodic) and 0 (one shot). Edge times
// are kept as input clock counts since an origin and turned into
// nanoseconds only for the timer's deadline, so a long run does not drift.
// Counters 1 and 2 (refresh, speaker) accept their writes and do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/scheduler.h"

namespace platform {

class Pit8253 {
 public:
  static constexpr int64_t kInputHz = 1'193'182;
  static constexpr int kCounters = 3;

  explicit Pit8253(Scheduler& scheduler);
  Pit8253(const Pit8253&) = delete;
  Pit8253& operator=(const Pit8253&) = delete;

  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  // Power-on as the BIOS leaves it: counter 0 counting in mode 3 with
  // count 0 from now on.
  void reset();

  // Counter 0's output (IRQ0 on the PC).
  std::function<void(bool)> out0;

  // The effective count of a counter, 1..65536.
  uint32_t reload(int counter) const;
  uint8_t mode(int counter) const { return counters_[counter].mode; }

 private:
  struct Counter {
    uint8_t access = 3;  // 1: low byte, 2: high byte, 3: low then high
    uint8_t mode = 3;
    uint16_t count = 0;  // as written; 0 stands for 65,536
    bool write_high_next = false;
    uint8_t low_written = 0;
    bool read_high_next = false;
    bool latched = false;
    uint16_t latch = 0;
  };

  void write_control(uint8_t value);
  void write_count(int index, uint8_t value);
  uint8_t read_count(int index);
  uint16_t current_count(int index) const;

  // Counter 0's output and the events on its edges.
  void start_counter0();
  void on_edge();
  void arm_next_edge();
  void set_output(bool high);
  int64_t counts_to_ns(int64_t counts) const;
  int64_t counts_since_origin() const;
  int64_t high_counts() const;
  int64_t low_counts() const;

  Scheduler& scheduler_;
  Timer edge_timer_;
  Counter counters_[kCounters];
  bool output_high_ = true;
  bool counting_ = false;
  uint32_t period_counts_ = 65536;  // the count in use for the current period
  int64_t origin_ns_ = 0;           // time of input count 0
  int64_t period_start_counts_ = 0;  // the current period began at this count
  int64_t next_edge_counts_ = 0;
};

}  // namespace platform
