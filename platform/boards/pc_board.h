// The PC's system board as more than one machine has it: the 8259 at port
// 0x20, the 8253 at 0x40 ticking IRQ0, two 8250 serial ports (0x3F8 on IRQ4,
// 0x2F8 on IRQ3), and the BIOS's timer tick (interrupt 8, with the user
// hook 1Ch) and interrupt handlers. A machine built on it adds its console,
// keyboard and further firmware.
#pragma once

#include <cstdint>

#include "platform/firmware/bios_timer.h"
#include "platform/cables/line_endpoint.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/pit8253.h"
#include "platform/chips/uart8250.h"

namespace platform {

class Machine;

class PcBoard {
 public:
  static constexpr uint16_t kUartPort[2] = {0x3F8, 0x2F8};

  // Maps the board's devices onto the machine's ports and interrupt lines.
  explicit PcBoard(Machine& machine);

  // Power-on: every device reset, serial port i cabled to cable[i].
  void power_on(LineEndpoint* const cable[2]);
  // The BIOS data area's serial ports and memory size, the timer tick, and
  // an end-of-interrupt handler on every other line.
  void install_firmware();

  Pic8259 pic;
  Pit8253 pit;
  Uart8250 com1;
  Uart8250 com2;
  Uart8250* uarts[2] = {&com1, &com2};
  BiosTimer bios_timer;

 private:
  Machine& machine_;
};

}  // namespace platform
