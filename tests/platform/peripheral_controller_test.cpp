/*
 * Checks a controller that takes command bytes through a data port, is busy for a fixed time after
 * each, and drives the DTR lines of serial ports. A bench joins it to a scheduler, whose virtual
 * time the tests advance by hand, and records the DTR changes reported through a callback. Bytes
 * have to be spaced by that busy time, since one written too early is dropped.
 */
#include "platform/chips/peripheral_controller.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/cpu/scheduler.h"

namespace platform {
namespace {

constexpr int kData = 0, kStatus = 4;

struct ControllerBench {
  Scheduler scheduler;
  // Built on the scheduler above, which therefore has to be declared first.
  PeripheralController controller{scheduler};
  std::vector<std::pair<int, bool>> dtr_changes;

  ControllerBench() {
    controller.dtr = [this](int port, bool raised) { dtr_changes.emplace_back(port, raised); };
    controller.reset();
  }
  // Writes each byte once the controller is ready.
  void send(std::vector<uint8_t> bytes) {
    for (uint8_t byte : bytes) {
      // Moves to the end of the busy time. A deadline of INT64_MAX means nothing is pending, so
      // time stays where it is.
      scheduler.advance_to(scheduler.next_deadline() == INT64_MAX ? scheduler.now_ns()
                                                                 : scheduler.next_deadline());
      ASSERT_EQ(controller.read(kStatus), PeripheralController::kReady);
      controller.write(kData, byte);
    }
  }
};

TEST(PeripheralController, EachByteKeepsItBusyForAWhile) {
  ControllerBench bench;
  EXPECT_EQ(bench.controller.read(kStatus), 0x80);
  bench.controller.write(kData, 0xA4);
  EXPECT_EQ(bench.controller.read(kStatus), 0x00);
  // One nanosecond before the byte time ends it is still busy; at the exact time it is ready.
  bench.scheduler.advance_to(PeripheralController::kByteTime_ns - 1);
  EXPECT_EQ(bench.controller.read(kStatus), 0x00);
  bench.scheduler.advance_to(PeripheralController::kByteTime_ns);
  EXPECT_EQ(bench.controller.read(kStatus), 0x80);
}

TEST(PeripheralController, TheModemControlRegisterDrivesTheSelectedPortsDtr) {
  ControllerBench bench;
  bench.controller.set_modem_control(1, 0x05);  // as the BIOS raises a port
  bench.controller.select_port(1);
  bench.send({0xA4, 0xA3, 0xF1, 0x05, 0xA3, 0xF1, 0x00, 0xA5});
  bench.send({0xA3, 0xF1, 0x05});  // outside a session: ignored
  // Port 1 is given 05h twice, directly and by command, yet only one raise is recorded.
  EXPECT_EQ(bench.dtr_changes, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
  EXPECT_EQ(bench.controller.modem_control(0), 0x00);
}

TEST(PeripheralController, AByteWrittenWhileBusyIsLost) {
  ControllerBench bench;
  bench.controller.write(kData, 0xA4);
  bench.controller.write(kData, 0xA3);  // busy: lost
  // With A3h lost, F1h arrives where a command is expected, so 01h never reaches a control
  // register.
  bench.send({0xF1, 0x01});             // so these are a command, then nothing
  EXPECT_TRUE(bench.dtr_changes.empty());
}

}  // namespace
}  // namespace platform
