// The machine-independent services: the receive ring, parity on receive,
// time-outs and delays, the shift-out case, hang-up and the Ticker table.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "machine/machine.h"
#include "rig/rig.h"

namespace {

// Calls the services from inside rig.run and checks them against the far end of the line
// (rig.peer()), the rig's clock and the global state they share: settings, receive_ring and
// ticker_slots. Received bytes go from the peer through modem_poll into the ring and come out with
// modem_getc, so a test waits for the bytes to arrive before it polls. Timing checks allow about
// one clock tick either way. Tests that hang local storage into the globals take it out again
// before it goes out of scope.
TEST(ReceiveRing, KeepsSizeMinusTwoBytesLosingTheOldest) {
  rig::Rig rig;
  std::string got;
  rig.run([&] {
    uint8_t storage[4];
    // A ring of 4 holds 2 bytes: when ABCD arrives, A and B give way and CD remains.
    receive_ring = ReceiveRing{storage, 4, 1, 0};
    com_set_baud(9600);
    rig.peer().say("ABCD");
    delay_10ms(10);
    modem_poll();
    while (modem_avail()) got.push_back(char(modem_getc()));
    // The storage lives in this function body, so the global ring must let go of it before the
    // body returns.
    receive_ring = ReceiveRing{};
  });
  EXPECT_EQ(got, "CD");
}

TEST(ReceiveRing, ParityCutsToSevenBitsAndDropsNulAndDel) {
  struct Case {
    uint16_t parity;
    std::string line;
    std::string stored;
  };
  // With parity on, bit 7 is cleared first and the result is then tested: 0xC1 becomes 0x41, which
  // is A, while 0x80 becomes NUL and 0xFF becomes DEL, and both are dropped. With parity 0 the
  // bytes pass unchanged. The last row gives a length because its text starts with a NUL.
  const Case cases[] = {
      {2, "\x80", ""},
      {2, "\xC1", "A"},
      {2, "\x80\xC1\xFF\x7F" "b", "Ab"},
      {0, "\x80\xC1", "\x80\xC1"},
      {4, std::string("\x00\xE1", 2), "a"},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    std::string got;
    int32_t idle_before = 0, idle_after = 0;
    rig.run([&] {
      settings.parity = c.parity;
      com_set_baud(9600);
      // Starts the idle count high, so a small value afterwards can only come from a reset by the
      // received bytes.
      ticker_set(rx_idle_ticker, 5000);
      idle_before = ticker_get(rx_idle_ticker);
      rig.peer().say(c.line);
      delay_10ms(5);
      modem_poll();
      idle_after = ticker_get(rx_idle_ticker);
      while (modem_avail()) got.push_back(char(modem_getc()));
    });
    EXPECT_EQ(got, c.stored) << c.parity;
    EXPECT_GE(idle_before, 5000);
    EXPECT_LT(idle_after, 100) << "every received byte, dropped or not, zeroes the idle count";
  }
}

// The clock moves in ticks of about 55 ms and the arguments count units of 10 ms. A time-out of
// 100 is therefore one second, give or take a tick: 0.94 to 1.06 s.
TEST(Waits, TimeOutsAndDelaysEndOnTicks) {
  rig::Rig rig;
  rig.run([&] {
    double t0 = rig.now();
    EXPECT_EQ(modem_getc_timeout(0), -1);
    EXPECT_LT(rig.now() - t0, 0.055);

    t0 = rig.now();
    // A negative delay returns at once and does not wait for a tick.
    delay_10ms(-5);
    EXPECT_LT(rig.now() - t0, 0.001);

    t0 = rig.now();
    delay_10ms(1);
    EXPECT_LE(rig.now() - t0, 0.056);

    t0 = rig.now();
    EXPECT_EQ(modem_getc_timeout(100), -1);
    EXPECT_GE(rig.now() - t0, 0.94);
    EXPECT_LE(rig.now() - t0, 1.06);

    com_set_baud(9600);
    rig.peer().say("\xFF");
    // 0xFF comes back as 255, distinct from the -1 that means time-out.
    EXPECT_EQ(modem_getc_timeout(100), 255);
  });
}

TEST(ShiftOut, SendsTheModemCommandPacedWhenSwitchedOn) {
  struct Case {
    uint16_t so_mode;
    uint8_t byte;
    std::string line;
  };
  // Mode 4 sends U and mode 8 sends T, each led by 0x0E and followed by the original byte, bit 7
  // included. Mode 1 sends the shift-out alone, and an ordinary byte is sent alone even in mode 4.
  const Case cases[] = {
      {1, 0x0E, "\x0E"},
      {4, 0x0E, "\x0EU 1\r\x0E"},
      {8, 0x8E, "\x0ET 1\r\x8E"},
      {4, 'A', "A"},
  };
  for (const Case& c : cases) {
    rig::Rig rig({.patches = {{patch_offset::so_mode, c.so_mode}}});
    double elapsed = 0;
    rig.run([&] {
      double t0 = rig.now();
      modem_putc(c.byte);
      elapsed = rig.now() - t0;
      // A byte takes about 33 ms at 300 bit/s, so the last one needs this time to reach the peer.
      delay_10ms(10);
    });
    EXPECT_EQ(rig.peer().sent.substr(1), c.line) << c.so_mode;  // after com_open's NUL
    if (c.line.size() > 1) {
      // Five paced bytes at 300 bit/s, 300 ms each, and 200 ms of silence.
      EXPECT_GE(elapsed, 1.65) << c.so_mode;
    }
  }
}

TEST(HangUp, SendsCarriageReturnThenDropsDtrForASecond) {
  rig::Rig rig({.patches = {{patch_offset::so_mode, 4}}});
  double elapsed = 0;
  rig.run([&] {
    // Start-up has already raised DTR, and that change must not count as part of the hang-up.
    rig.peer().dtr_changes.clear();
    double t0 = rig.now();
    hang_up();
    elapsed = rig.now() - t0;
    delay_10ms(10);
  });
  EXPECT_EQ(rig.peer().sent.substr(1), "\r");
  EXPECT_EQ(rig.peer().dtr_changes, (std::vector<bool>{false, true}));
  EXPECT_GE(elapsed, 1.0);
  EXPECT_LE(elapsed, 1.2);
}

TEST(TickerTable, EightSlotsLowestFreeFirst) {
  // The table is global, so slots filled earlier would shift the numbers expected here.
  for (Ticker*& slot : ticker_slots) slot = nullptr;
  Ticker tickers[9];
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ticker_add(&tickers[i]), i);
  EXPECT_EQ(ticker_add(&tickers[8]), -1);
  EXPECT_EQ(ticker_drop(3), 0);
  EXPECT_EQ(ticker_add(&tickers[8]), 3);
  EXPECT_EQ(ticker_drop(8), -1);
  EXPECT_EQ(ticker_drop(-1), -1);
  // The tickers are locals, so no slot may point at them after the test.
  for (Ticker*& slot : ticker_slots) slot = nullptr;
}

TEST(TickerTable, AdvanceCarriesIntoTheHighHalfAndWraps) {
  Ticker t;
  t.half[0] = 0xFFF0;
  t.half[1] = 0x0001;
  // 0xFFF0 + 55 is 0x10027: 0x0027 stays in the low half and the carry lifts the high half from 1
  // to 2.
  ticker_advance(t, 55);
  EXPECT_EQ(t.half[0], 0x0027);
  EXPECT_EQ(t.half[1], 0x0002);
  t.half[0] = 0xFFFF;
  t.half[1] = 0xFFFF;
  ticker_advance(t, 1);
  EXPECT_EQ(t.half[0], 0);
  EXPECT_EQ(t.half[1], 0);
}

TEST(Parity, ApplyParityTable) {
  struct Case {
    uint8_t byte;
    uint16_t parity;
    uint8_t sent;
  };
  // A (0x41) has two ones, so odd parity sets bit 7 and gives 193, while C (0x43) has three and
  // gets it for even parity, giving 195. Mode 3 clears bit 7 and mode 4 sets it. Only the low
  // three bits of the mode count: 0x0A acts as 2, and 5 and 7 change nothing.
  const Case cases[] = {
      {'A', 1, 193}, {'A', 2, 65},  {'C', 1, 67},   {'C', 2, 195}, {'A', 4, 193},
      {0xC1, 3, 65}, {0xC1, 0, 0xC1}, {0xC1, 7, 0xC1}, {0xC1, 5, 0xC1}, {'C', 0x0A, 195},
      {0x80, 1, 0x80}, {0x00, 2, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_parity(c.byte, c.parity), c.sent) << int(c.byte) << "/" << c.parity;
}

}  // namespace
