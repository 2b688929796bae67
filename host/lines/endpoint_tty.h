// A real serial device (tty:/dev/ttyUSB0): raw 8N1 at the speed the program
// programs (the nearest the device offers), DTR, RTS and break passed
// through.
#pragma once

#include <cstdint>
#include <string>

#include "host/lines/buffered_line.h"

namespace host {

class TtyEndpoint : public BufferedLine {
 public:
  // Opens and sets the device raw; HostError when it cannot.
  explicit TtyEndpoint(const std::string& device);

  void set_speed(uint32_t bits_per_second) override;
  void set_dtr(bool raised) override;
  void set_rts(bool raised) override;
  void set_break(bool on) override;

 private:
  std::string device_;
};

// The termios speed constant nearest to `bits_per_second`.
unsigned tty_speed_constant(uint32_t bits_per_second);

}  // namespace host
