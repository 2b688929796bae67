// A peripheral controller on two I/O ports (data at offset 0, status at
// offset 4) that holds the modem-control lines of the machine's two serial
// connectors. Each byte written to the data port keeps it busy for
// kByteTime_ns: status bit 7 is clear until it can take the next one.
//
// Command bytes:
//   A4h            begin a command session
//   A3h reg value  write a register (inside a session)
//   A5h            end the session
// Register F1h is the modem control of the selected serial port: bit 0
// DTR, bit 2 RTS. Bytes outside a session and unknown commands are
// ignored. Which port F1h drives is chosen from outside (select_port).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/cpu/scheduler.h"

namespace platform {

class PeripheralController {
 public:
  static constexpr int64_t kByteTime_ns = 200'000;
  static constexpr uint8_t kReady = 0x80;
  static constexpr uint8_t kDtr = 0x01, kRts = 0x04;

  explicit PeripheralController(Scheduler& scheduler)
      : ready_timer_(scheduler, [this] { busy_ = false; }) {}

  uint8_t read(int offset) const;
  void write(int offset, uint8_t value);
  void reset();  // power-on: ready, no session, both ports' lines low, port 0 selected

  void select_port(int port) { selected_ = port & 1; }
  int selected_port() const { return selected_; }
  // The firmware's own way to the lines (a BIOS initialising a port).
  void set_modem_control(int port, uint8_t value);
  uint8_t modem_control(int port) const { return modem_control_[port & 1]; }

  // A controller that stops answering: status stays busy (for tests of
  // what a program does then).
  void set_stuck(bool stuck) { stuck_ = stuck; }

  // Told when a port's DTR or RTS line changes.
  std::function<void(int port, bool raised)> dtr;
  std::function<void(int port, bool raised)> rts;

 private:
  static constexpr uint8_t kBegin = 0xA4, kWriteRegister = 0xA3, kEnd = 0xA5;
  static constexpr uint8_t kModemControlRegister = 0xF1;
  enum class Expect { command, register_number, register_value };

  void take(uint8_t byte);

  Timer ready_timer_;
  bool busy_ = false;
  bool stuck_ = false;
  bool in_session_ = false;
  Expect expect_ = Expect::command;
  uint8_t register_number_ = 0;
  int selected_ = 0;
  uint8_t modem_control_[2] = {0, 0};
};

}  // namespace platform
