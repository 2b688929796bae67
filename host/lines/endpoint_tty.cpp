/*
 * Opens a serial device, puts it in raw mode at 9600 and hands the descriptor to attach_fd();
 * later calls change its speed and control lines. Those calls do nothing when the line is not
 * connected, and call write_held() before they touch the device.
 */
#include "host/lines/endpoint_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host_error.h"

namespace host {
namespace {

struct Speed {
  uint32_t bits_per_second;
  speed_t constant;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},
    {150, B150},     {200, B200},     {300, B300},     {600, B600},
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200},
};

}  // namespace

// Goes through the whole table and keeps the closest entry. 12000 is 2400 from 9600 and 7200 from
// 19200, so it gives B9600; 14400 is 4800 from both, and the "<=" lets the later entry win,
// B19200. That tie rule relies on kSpeeds being in rising order.
unsigned tty_speed_constant(uint32_t bits_per_second) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& speed : kSpeeds) {
    // A tie goes to the faster speed.
    if (std::llabs(int64_t(speed.bits_per_second) - bits_per_second) <=
        std::llabs(int64_t(best->bits_per_second) - bits_per_second)) {
      best = &speed;
    }
  }
  return best->constant;
}

TtyEndpoint::TtyEndpoint(const std::string& device) : device_(device) {
  // O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_NONBLOCK
  // keeps open() from waiting for a carrier.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw HostError("cannot open " + device + ": " + std::strerror(errno));
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) {
    close(fd);
    throw HostError(device + " is not a serial device");
  }
  cfmakeraw(&mode);
  // CLOCAL ignores the carrier signal, so a device without one still works, and CREAD turns the
  // receiver on. The flags cleared next leave one stop bit, no parity and no RTS/CTS flow control.
  mode.c_cflag |= CLOCAL | CREAD;
  mode.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  cfsetspeed(&mode, B9600);
  if (tcsetattr(fd, TCSANOW, &mode) != 0) {
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    close(fd);
    throw HostError("cannot set up " + device + ": " + std::strerror(error));
  }
  attach_fd(fd);
}

void TtyEndpoint::set_speed(uint32_t bits_per_second) {
  termios mode{};
  if (!connected() || tcgetattr(fd(), &mode) != 0) return;
  write_held();
  cfsetspeed(&mode, speed_t(tty_speed_constant(bits_per_second)));
  tcsetattr(fd(), TCSANOW, &mode);  // TCSADRAIN would wait for the output
}

void TtyEndpoint::set_dtr(bool raised) {
  if (!connected()) return;
  write_held();
  int bits = TIOCM_DTR;
  ioctl(fd(), raised ? TIOCMBIS : TIOCMBIC, &bits);  // not every device has DTR
}

void TtyEndpoint::set_rts(bool raised) {
  if (!connected()) return;
  write_held();
  int bits = TIOCM_RTS;
  ioctl(fd(), raised ? TIOCMBIS : TIOCMBIC, &bits);
}

void TtyEndpoint::set_break(bool on) {
  if (!connected()) return;
  write_held();
  ioctl(fd(), on ? TIOCSBRK : TIOCCBRK);
}

}  // namespace host
