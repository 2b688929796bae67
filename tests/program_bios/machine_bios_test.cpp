// The BIOS serial machine layer against the stand-in: the baud table, the
// line-control register at port 0x12, and a serial port with no buffer of
// the program's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "machine/machine.h"
#include "platform/chips/line_control_latch.h"
#include "platform/chips/uart8250.h"
#include "platform/boards/bios_machine.h"
#include "rig/rig.h"

namespace {

platform::LineControlLatch& latch(rig::Rig& rig) {
  return rig.machine_as<platform::BiosMachine>().line_control();
}

TEST(BiosSerial, OnlyFourRatesAreTakenAndARefusalChangesNothing) {
  struct Case {
    uint16_t rate;
    uint16_t result;
    uint16_t divisor;  // afterwards, starting from 1200 bit/s (96)
  };
  const Case cases[] = {
      {300, 300, 384},  {1200, 1200, 96}, {2400, 2400, 48}, {9600, 9600, 12},
      {600, 0, 96},     {4800, 0, 96},    {110, 0, 96},     {19200, 0, 96},
      {38400, 0, 96},   {0, 0, 96},
  };
  rig::Rig rig;
  rig.run([&] {
    for (const Case& c : cases) {
      com_set_baud(1200);
      EXPECT_EQ(com_set_baud(c.rate), c.result) << c.rate;
      EXPECT_EQ(rig.uart(0).divisor(), c.divisor) << c.rate;
      EXPECT_EQ(rig.uart(0).line_control(), 0x03) << c.rate;  // 8N1 from the BIOS code
    }
  });
}

TEST(BiosSerial, StartUpOpensAt1200ThenSetsTheConfiguredRate) {
  rig::Rig rig;
  rig.run([] {});
  ASSERT_GE(rig.peer().speeds.size(), 2u);
  EXPECT_EQ(rig.peer().speeds[0], 1200u);
  EXPECT_EQ(rig.peer().speeds.back(), 300u);
  EXPECT_EQ(latch(rig).value(), 0x27);
  EXPECT_EQ(rig.peer().dtr_changes, std::vector<bool>{true});
}

TEST(BiosSerial, DtrAndBreakAreBytesAtPort12ThatReachTheLine) {
  rig::Rig rig;
  std::vector<uint8_t> values;
  rig.run([&] {
    com_drop_dtr();
    values.push_back(latch(rig).value());
    EXPECT_FALSE(rig.peer().dtr);
    com_raise_dtr();
    values.push_back(latch(rig).value());
    EXPECT_TRUE(rig.peer().dtr);
    com_break(1);
    values.push_back(latch(rig).value());
    EXPECT_TRUE(rig.peer().in_break);
    com_break(0);
    values.push_back(latch(rig).value());
    EXPECT_FALSE(rig.peer().in_break);
    // The UART's own pins reach nothing: the BIOS never raised them.
    EXPECT_FALSE(rig.uart(0).dtr());
  });
  EXPECT_EQ(values, (std::vector<uint8_t>{0x24, 0x27, 0x2F, 0x27}));
  EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false}));
}

TEST(BiosSerial, LineBreakHoldsTheLineHalfASecondAndHangUpDropsDtrForOne) {
  rig::Rig rig;
  double break_on = 0, break_off = 0, dtr_low = 0, dtr_high = 0, cr_at = 0;
  rig.peer().on_break = [&](bool on) { (on ? break_on : break_off) = rig.now(); };
  rig.peer().on_dtr = [&](bool raised) { (raised ? dtr_high : dtr_low) = rig.now(); };
  rig.peer().on_byte = [&](uint8_t byte) { if (byte == '\r') cr_at = rig.now(); };
  rig.run([&] {
    com_set_baud(9600);
    send_break();
    hang_up();
  });
  EXPECT_NEAR(break_off - break_on, 0.5, 0.056);
  EXPECT_GT(cr_at, break_off);
  EXPECT_GT(dtr_low, cr_at);
  EXPECT_NEAR(dtr_high - dtr_low, 1.0, 0.056);
}

TEST(BiosSerial, BytesWaitOnlyInTheUartSoOnesNotPolledForAreLost) {
  const std::string sent = "0123456789";
  // Polled all along: every byte, in order.
  {
    rig::Rig rig;
    std::string received;
    rig.run([&] {
      com_set_baud(9600);
      rig.peer().say(sent);
      while (received.size() < sent.size()) {
        if (com_rx_ready()) received.push_back(char(com_rx()));
      }
    });
    EXPECT_EQ(received, sent);
    EXPECT_EQ(rig.uart(0).overruns(), 0u);
  }
  // Not polled for 50 ms (ten characters at 9600 take about 10 ms): what
  // waits is what the UART holds, and the rest overran it.
  {
    rig::Rig rig;
    std::string received;
    rig.run([&] {
      com_set_baud(9600);
      rig.peer().say(sent);
      delay_10ms(5);
      while (com_rx_ready()) received.push_back(char(com_rx()));
    });
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(rig.uart(0).overruns(), sent.size() - 1);
  }
}

TEST(BiosSerial, TheSecondPortIsTheBiosPortOne) {
  rig::RigOptions options;
  options.command_tail = "/2";
  rig::Rig rig(options);
  rig.run([&] {
    com_set_baud(2400);
    com_tx('x');
    delay_10ms(2);
  });
  EXPECT_EQ(rig.peer2().speeds.back(), 2400u);
  EXPECT_EQ(rig.peer2().sent, "x");
  EXPECT_EQ(rig.peer().sent, "");
}

}  // namespace
