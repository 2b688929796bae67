// What the CPU model asks of the machine it is built into: the I/O ports,
// the interrupt controller's acknowledge cycle, and the clock, which moves
// on at every platform call and gets the chance to sleep or jump when the
// program spins idle.
#pragma once

#include <cstdint>

namespace platform {

class CpuBus {
 public:
  virtual ~CpuBus() = default;

  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  // INTA: the vector of the highest-priority request that may be delivered
  // now, marked in service; -1 when there is none.
  virtual int acknowledge_interrupt() = 0;

  // Time passes for one platform call. Returns true when a timed event
  // fired. Throws PowerOff once the machine has been switched off.
  virtual bool pass_time() = 0;

  // The program has spun through many calls in which nothing happened:
  // wait (real clock) or jump (fast clock) until the next event.
  virtual void idle() = 0;
};

}  // namespace platform
