/*
 * Runs TtyEndpoint against a pseudo-terminal, so that modes, speeds and bytes can be checked
 * without serial hardware. The endpoint opens the slave by name and the test reads and writes the
 * master. Both slave descriptors refer to one terminal, so a mode set through the endpoint's shows
 * up in the test's.
 */
#include "host/lines/endpoint_tty.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/lines/endpoint_factory.h"
#include "host/host_error.h"
#include "line_reader.h"

namespace host {
namespace {

using host_test::read_until;

// A pseudo-terminal stands in for the serial device: the endpoint opens its
// slave by name, the test plays the far end on the master.
class PtyDevice {
 public:
  PtyDevice() {
    char name[128];
    openpty(&master_, &slave_, name, nullptr, nullptr);
    name_ = name;
  }
  ~PtyDevice() {
    close(master_);
    close(slave_);
  }
  const std::string& name() const { return name_; }
  int master() const { return master_; }
  speed_t slave_speed() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return cfgetospeed(&mode);
  }
  termios slave_mode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }
  // Returns early after five seconds of silence, and may return more than count, since each block
  // read is kept whole.
  std::string hear(size_t count) {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    while (got.size() < count && poll(&p, 1, 5000) == 1) {
      char block[256];
      const ssize_t n = read(master_, block, sizeof block);
      if (n <= 0) break;
      got.append(block, size_t(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  // Kept open for the mode queries; on Linux it also keeps reads on the master from failing once
  // the endpoint closes its own descriptor.
  int slave_ = -1;
  std::string name_;
};

TEST(TtyEndpoint, RawBytesBothWays) {
  PtyDevice device;
  TtyEndpoint line(device.name());
  const termios mode = device.slave_mode();
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // With output processing on, the terminal could rewrite line ends on their way out.
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_cflag & CSIZE, unsigned(CS8));

  for (char c : std::string("AT\r\xff")) line.send(uint8_t(c));
  EXPECT_EQ(device.hear(4), "AT\r\xff");
  const std::string reply = "OK\r\n\x00\xfe";
  (void)!write(device.master(), reply.data(), reply.size());
  std::string got;
  EXPECT_TRUE(read_until(line, got, [&](const std::string& s) { return s.size() >= reply.size(); }));
  EXPECT_EQ(got, reply);
}

TEST(TtyEndpoint, SpeedFollowsTheProgram) {
  PtyDevice device;
  TtyEndpoint line(device.name());
  // A rate without a speed of its own gets the nearest one: 3000 is 600 from 2400 but 1800 from
  // 4800. 3600 and 7200 lie halfway and go up, and 500000 is held at B115200.
  const std::pair<uint32_t, speed_t> cases[] = {
      {300, B300}, {1200, B1200}, {2400, B2400}, {9600, B9600}, {19200, B19200},
      {38400, B38400}, {115200, B115200}, {3600, B4800}, {7200, B9600}, {3000, B2400}, {110, B110},
      {500000, B115200},
      // The Sanyo's rates as its 8253 divisors make them.
      {9325, B9600}, {4865, B4800}, {2381, B2400}, {1203, B1200}, {602, B600},
  };
  for (const auto& [rate, expected] : cases) {
    line.set_speed(rate);
    EXPECT_EQ(device.slave_speed(), expected) << rate;
  }
  // A pty has no modem lines; asking for them must not hurt.
  line.set_dtr(false);
  line.set_dtr(true);
  line.set_break(true);
  line.set_break(false);
  // A byte that still arrives shows the line survived the modem requests.
  line.send('z');
  EXPECT_EQ(device.hear(1), "z");
}

TEST(TtyEndpoint, DevicesThatCannotBeUsed) {
  // /dev/null can be opened, so it is refused for not being a terminal, with a message of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"tty:/dev/no-such-tty", "cannot open /dev/no-such-tty"},
      {"tty:/dev/null", "/dev/null is not a serial device"},
      {"tty:", "tty: needs a device"},
  };
  for (const auto& [cable, message] : cases) {
    try {
      make_endpoint(cable, {});
      ADD_FAILURE() << cable << ": opened";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << cable << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace host
