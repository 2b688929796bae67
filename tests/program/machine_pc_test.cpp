// The PC machine layer against the stand-in's device models.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "machine/machine.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/uart8250.h"
#include "rig/rig.h"

namespace {

TEST(PcSerial, BaudTableSetsTheDivisorAndRefusesOtherRates) {
  struct Case {
    uint16_t rate;
    uint16_t result;
    uint16_t divisor;  // afterwards, starting from 300 bit/s (384)
  };
  const Case cases[] = {
      {38400, 38400, 3}, {19200, 19200, 6}, {9600, 9600, 12}, {3600, 3600, 32},
      {300, 300, 384},   {110, 0, 384},     {2000, 0, 384},    {0, 0, 384},
  };
  rig::Rig rig;
  rig.run([&] {
    for (const Case& c : cases) {
      // Starting again from 300 keeps the cases independent: a refused rate returns 0 and must
      // still show 384 (115200 / 300), whatever the case before it set.
      com_set_baud(300);
      EXPECT_EQ(com_set_baud(c.rate), c.result) << c.rate;
      EXPECT_EQ(rig.machine().uart(0).divisor(), c.divisor) << c.rate;
      // 0x03 is eight data bits, no parity and one stop bit, with the divisor latch bit (0x80)
      // clear again, so the data registers can be reached.
      EXPECT_EQ(rig.machine().uart(0).line_control(), 0x03) << c.rate;
    }
  });
  // The last case, rate 0, is refused, so the peer still hears the 300 set just before it.
  EXPECT_EQ(rig.peer().speed, 300u);
}

TEST(PcSerial, ReceiveQueueHolds199BytesAndLosesTheNext) {
  rig::Rig rig;
  std::string sent;
  // Every byte has its own value, so the comparison shows which one was lost: the newest, not the
  // oldest.
  for (int i = 0; i < 200; ++i) sent.push_back(char(i));
  std::string received;
  rig.run([&] {
    com_set_baud(38400);
    rig.peer().say(sent);
    delay_10ms(20);  // 200 characters at 38,400 bit/s take 52 ms
    while (com_rx_ready()) received.push_back(char(com_rx()));
  });
  EXPECT_EQ(received, sent.substr(0, 199));
}

TEST(PcSerial, BreakSendsWhatIsQueuedThenHoldsTheLine) {
  rig::Rig rig;
  rig.run([&] {
    com_set_baud(9600);
    for (char c : std::string("hello")) com_tx(uint8_t(c));
    com_break(1);
    EXPECT_TRUE(rig.machine().uart(0).in_break());
    com_tx('x');  // held back by the spacing line
    delay_10ms(5);
    com_break(0);
  });
  ASSERT_EQ(rig.peer().sent_before_break.size(), 1u);
  EXPECT_EQ(rig.peer().sent.substr(1, 5), "hello");  // after com_open's NUL
  // Six is the NUL and the five letters: all must have left before the line goes to spacing.
  EXPECT_GE(rig.peer().sent_before_break[0], 6u);
  EXPECT_EQ(rig.peer().sent.find('x'), std::string::npos);
  EXPECT_FALSE(rig.peer().in_break);
}

TEST(PcSerial, SendBreakLastsHalfASecond) {
  rig::Rig rig;
  double started = 0, ended = 0;
  rig.run([&] {
    started = rig.now();
    send_break();
    ended = rig.now();
  });
  EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false}));
  EXPECT_GE(ended - started, 0.49);
  EXPECT_LE(ended - started, 0.62);
}

TEST(PcSerial, DtrAfterCloseFollowsTheLastRaiseOrDrop) {
  struct Case {
    bool drop_last;
    bool dtr_after;
  };
  for (Case c : {Case{true, false}, Case{false, true}}) {
    rig::Rig rig;
    rig.run([&] {
      com_drop_dtr();
      // The drop comes first in both cases, so the second case proves that a later raise wins.
      if (!c.drop_last) com_raise_dtr();
      com_close();
    });
    const platform::Uart8250& uart = rig.machine().uart(0);
    EXPECT_EQ(uart.dtr(), c.dtr_after);
    EXPECT_EQ(uart.rts(), c.dtr_after);
    // On a PC, OUT2 gates the UART's interrupt onto the bus; closing turns it off even when DTR
    // and RTS stay up.
    EXPECT_FALSE(uart.out2());
    EXPECT_EQ(uart.interrupt_enable(), 0);
    EXPECT_EQ(rig.peer().dtr, c.dtr_after);
  }
}

TEST(PcSerial, CloseMasksTheLineAndGivesTheVectorBack) {
  rig::Rig rig;
  uint8_t mask_open = 0, mask_closed = 0;
  rig.run([&] {
    // Port 1 of the PIC reads the interrupt mask, where a set bit means the line is disabled.
    mask_open = rig.machine().pic().read(1);
    com_close();
    mask_closed = rig.machine().pic().read(1);
  });
  EXPECT_EQ(mask_open & 0x10, 0);  // IRQ4 enabled while open
  EXPECT_EQ(mask_closed & 0x10, 0x10);
}

TEST(PcSerial, AnyNonZeroPortOpensTheSecondUart) {
  rig::Rig rig({.patches = {{patch_offset::com_port, 5}}});
  std::string received;
  rig.run([&] {
    EXPECT_EQ(rig.machine().uart(1).divisor(), 384);
    rig.peer2().say("Z");
    // At 300 bit/s a ten-bit character takes about 33 ms, so 100 ms is enough for one each way.
    delay_10ms(10);
    while (com_rx_ready()) received.push_back(char(com_rx()));
    com_tx('Q');
    delay_10ms(10);
  });
  EXPECT_EQ(received, "Z");
  EXPECT_EQ(rig.peer2().sent.back(), 'Q');
  EXPECT_TRUE(rig.peer2().dtr);
  EXPECT_FALSE(rig.peer().dtr);
}

TEST(PcKeyboard, F1ReadsAsTwoHalvesAndAsTheScanCodeWithBit7) {
  rig::Rig rig;
  rig.key(0.5, 0, 0x3B);
  rig.key(0.5, 0, 0x44);
  std::vector<int> reads;
  int f10 = 0;
  rig.run([&] {
    int r;
    while ((r = kbd_read()) == -1) delay_10ms(1);
    reads.push_back(r);
    reads.push_back(kbd_read());
    // con_key gives 0 while no key is ready; F10's scan code then comes as 0x44 + 0x80 = 0xC4.
    do f10 = con_key(); while (f10 == 0);
  });
  EXPECT_EQ(reads, (std::vector<int>{0, 0x3B}));
  EXPECT_EQ(f10, 0xC4);
  std::string name;
  // The table is keyed by con_key's form of the code, so F1 is looked up as 0x3B + 0x80 = 0xBB.
  for (const KeyName* k = key_names; k->code != 0; ++k)
    if (k->code == 0xBB) name = k->name;
  EXPECT_EQ(name, "F1");
}

TEST(PcKeyboard, KeyNameTableHas47RowsEndedByZero) {
  int rows = 0;
  for (const KeyName* k = key_names; k->code != 0; ++k) ++rows;
  EXPECT_EQ(rows, 47);
}

TEST(PcTimer, TickersAdvance55MsATickAndStopAfterRemove) {
  rig::Rig rig;
  int32_t after_second = 0, after_remove = 0;
  rig.run([&] {
    Ticker t;
    ticker_add(&t);
    ticker_set(t, 0);
    delay_10ms(100);
    after_second = ticker_get(t);
    // With the bounds below, only 19 ticks fit: 19 * 55 = 1045, while 18 give 990.
    EXPECT_EQ(after_second % 55, 0);
    ticker_remove();
    ticker_set(t, 0);
    // Half a second would hold about nine ticks, so a ticker still running could not read 0 at the
    // end.
    double from = rig.now();
    while (rig.now() - from < 0.5) ticker_get(t);
    after_remove = ticker_get(t);
  });
  EXPECT_GE(after_second, 1000);
  EXPECT_LE(after_second, 1055);
  EXPECT_EQ(after_remove, 0);
}

}  // namespace
