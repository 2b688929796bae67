// The machine layers' interrupt-fed queues: a ring of byte slots with an
// in-index (next slot to fill) and an out-index (slot taken last), empty
// when out + 1 equals in, full when in equals out. Each side moves only its
// own index. And how the main thread reads what a handler writes.
#pragma once

#include <cstdint>

#include "platform/cpu/cpu_api.h"

// Reads a value that an interrupt handler writes, inside an interrupt
// window so that a pending interrupt gets its turn first.
template <typename T>
T read_shared(const volatile T& value) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  T copy = value;
  cpu::restore_flags(flags);
  return copy;
}

template <uint16_t Slots>
struct ByteQueue {
  uint8_t slot[Slots] = {};
  volatile uint16_t in = 1;
  volatile uint16_t out = 0;
  static uint16_t next(uint16_t index) { return index + 1 == Slots ? 0 : uint16_t(index + 1); }
  bool empty() const { return next(out) == in; }
  bool full() const { return in == out; }

  // A receive queue's two sides. The handler stores a byte unless the ring
  // is full, when the new byte is lost; the main thread asks whether one
  // is waiting and takes it (waiting until there is one).
  void put(uint8_t byte) {
    if (full()) return;
    slot[in] = byte;
    in = next(in);
  }
  bool has_byte() const { return next(out) != read_shared(in); }
  uint8_t take() {
    while (!has_byte()) {
    }
    out = next(out);
    return slot[out];
  }
};
