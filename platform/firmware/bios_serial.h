// The BIOS serial services (interrupt 14h) over the machine's 8250 UARTs,
// polled: the BIOS keeps no buffer, so a byte that arrives while the
// program does not ask for it waits only in the UART's receive buffer, and
// the next one overruns it.
//
//   AH=00h initialise: AL = rate (bits 7-5: 110, 150, 300, 600, 1200, 2400,
//          4800, 9600) and line format (bits 4-0 as the line control
//          register); returns the status as AH=03h does
//   AH=01h send AL: waits for the transmit holding register; AH = line
//          status, bit 7 set when it stayed full
//   AH=02h receive: waits for a byte; AL = the byte, AH = the line status's
//          error bits, bit 7 set when none came
//   AH=03h status: AH = line status, AL = modem status
//
// DX is the port (0: first, 1: second). A port the machine lacks answers
// AX = 8000h (time-out, no data), so that a program polling it sees
// nothing rather than a byte on every call.
//
// The BIOS drives neither DTR nor RTS: each machine with these services
// has its own control lines (`initialised` lets it raise them).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/cpu_api.h"

namespace platform {

class Cpu;
class Scheduler;
class Uart8250;

class BiosSerial {
 public:
  static constexpr uint8_t kVector = 0x14;
  // How long send and receive wait on the virtual clock before they give up.
  static constexpr int64_t kTimeout_ns = 1'000'000'000;

  BiosSerial(Uart8250* const ports[2], Cpu& cpu, Scheduler& scheduler)
      : ports_{ports[0], ports[1]}, cpu_(cpu), scheduler_(scheduler) {}

  // One interrupt 14h call. Marks work (cpu) when it changed something:
  // a byte sent or taken, a port initialised.
  void call(cpu::Regs& regs);

  // Told after a port was initialised.
  std::function<void(int port)> initialised;

 private:
  uint16_t status(Uart8250& uart);
  void initialise(Uart8250& uart, uint8_t code);
  bool wait_for(Uart8250& uart, uint8_t line_status_bit);

  Uart8250* ports_[2];
  Cpu& cpu_;
  Scheduler& scheduler_;
};

}  // namespace platform
