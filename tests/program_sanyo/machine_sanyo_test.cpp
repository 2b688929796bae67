// The Sanyo machine layer against the stand-in's 8251, 8253, 8259 and
// resident system, in the fast clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "machine/machine.h"
#include "platform/chips/pic8259.h"
#include "platform/chips/pit8253.h"
#include "platform/chips/usart8251.h"
#include "rig/rig.h"

namespace {

constexpr uint8_t kSerialMaskBit = 0x04;
constexpr uint8_t kCommandBreak = 0x08, kCommandDtr = 0x02, kCommandTransmit = 0x01;

// The places com_open patches, and what it writes there.
struct PatchPlace {
  uint16_t offset;
  uint8_t written;
};
constexpr PatchPlace kPatchPlaces[] = {{0x20D9, 0xC3}, {0x20E0, 0xC3}, {0x235D, 0x90},
                                       {0x235E, 0x90}, {0x2364, 0x90}, {0x2365, 0x90}};

// Another version of the system: the same code sixteen bytes further on,
// so that the patch places hold something else.
const platform::SanyoSystemLayout kMovedSystem{0x20E9, 0x20F0, 0x236D, 0x2374};

platform::SanyoMachine& sanyo(rig::Rig& rig) { return rig.machine_as<platform::SanyoMachine>(); }

void mask_serial_line(rig::Rig& rig, bool masked) {
  platform::Pic8259& pic = sanyo(rig).pic();
  const uint8_t mask = pic.imr();
  pic.write(1, masked ? uint8_t(mask | kSerialMaskBit) : uint8_t(mask & ~kSerialMaskBit));
}

TEST(SanyoSerial, BaudTableProgramsCounter2AndRefusesOtherRates) {
  struct Case {
    uint16_t rate;
    uint16_t result;
    uint32_t divisor;      // afterwards, starting from 300 bit/s (373)
    uint32_t line_speed;   // what the line really runs at
  };
  const Case cases[] = {
      {110, 110, 1017, 110},  {150, 150, 746, 150},    {600, 600, 186, 602},
      {1200, 1200, 93, 1203}, {2400, 2400, 47, 2381},  {4800, 4800, 23, 4865},
      {9600, 9600, 12, 9325}, {19200, 0, 373, 300},    {38400, 0, 373, 300},
      {0, 0, 373, 300},       {1000, 0, 373, 300},
  };
  rig::Rig rig;
  rig.run([&] {
    for (const Case& c : cases) {
      com_set_baud(300);
      EXPECT_EQ(com_set_baud(c.rate), c.result) << c.rate;
      EXPECT_EQ(sanyo(rig).pit().reload(2), c.divisor) << c.rate;
      EXPECT_EQ(sanyo(rig).pit().mode(2), 3) << c.rate;
      EXPECT_EQ(sanyo(rig).usart().bits_per_second(), c.line_speed) << c.rate;
    }
    com_set_baud(110);
  });
  EXPECT_EQ(rig.peer().speed, 110u);
}

// One byte is in flight at a time: the second com_tx waits until the
// serial interrupt has taken the transmitter-ready bit off the command.
TEST(SanyoSerial, SecondComTxWaitsForTheHandler) {
  rig::Rig rig;
  double second_returned = 0, unmasked_at = 0;
  rig.run([&] {
    com_set_baud(9600);
    mask_serial_line(rig, true);
    com_tx('a');
    unmasked_at = rig.now() + 0.2;
    rig.at(unmasked_at, [&] { mask_serial_line(rig, false); });
    com_tx('b');
    second_returned = rig.now();
    delay_10ms(5);
  });
  EXPECT_GE(second_returned, unmasked_at);
  EXPECT_EQ(rig.peer().sent, "ab");
}

TEST(SanyoSerial, BytesInARowLeaveWholeAtTheLinesPace) {
  rig::Rig rig;
  const std::string text = "The quick brown fox jumps over the lazy dog";
  double started = 0, returned = 0;
  rig.run([&] {
    com_set_baud(9600);
    started = rig.now();
    for (char c : text) com_tx(uint8_t(c));
    returned = rig.now();
    delay_10ms(5);
  });
  EXPECT_EQ(rig.peer().sent, text);
  // Two bytes fit in the 8251 (buffer and shift register); com_tx returns
  // when the last is accepted, about that many characters early.
  const double character_s = 10.0 / 9325;
  EXPECT_GE(returned - started, (double(text.size()) - 2.5) * character_s);
}

// The two NULs hold the break back until what came before has left; the
// break bit stays in the command until com_break(0), a DTR change or the
// next byte sent ends it.
TEST(SanyoSerial, BreakWaitsForTwoNulsAndTheNextCommandEndsIt) {
  struct Case {
    const char* name;
    void (*end_break)();
    bool dtr_after;
    std::string sent;  // the NULs of com_break(1) go out inside the break
  };
  const Case cases[] = {
      {"com_break(0)", [] { com_break(0); }, true, std::string("AB\0\0", 4)},
      {"com_drop_dtr", [] { com_drop_dtr(); }, false, "AB"},
      {"com_tx", [] { com_tx('C'); }, true, "ABC"},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    bool break_bit_written = false;
    rig.run([&] {
      com_set_baud(9600);
      com_tx('A');
      com_tx('B');
      com_break(1);
      break_bit_written = (sanyo(rig).usart().command() & kCommandBreak) != 0;
      delay_10ms(5);
      c.end_break();
      delay_10ms(5);
    });
    EXPECT_TRUE(break_bit_written) << c.name;
    EXPECT_EQ(rig.peer().sent_before_break, (std::vector<size_t>{2})) << c.name;
    EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false})) << c.name;
    EXPECT_EQ(rig.peer().dtr, c.dtr_after) << c.name;
    EXPECT_EQ(rig.peer().sent, c.sent) << c.name;
  }
}

// The line is held in break for the half second send_break waits, at any
// speed and whatever comes in meanwhile: the serial handler, which rewrites
// the command whenever the transmitter is ready (on every interrupt, the
// receiver's too), keeps the break bit while the break is on.
TEST(SanyoSerial, SendBreakHoldsTheLineInBreakForHalfASecond) {
  struct Case {
    uint16_t rate;
    bool byte_during_break;
  };
  const Case cases[] = {{300, false}, {1200, false}, {9600, false}, {300, true}, {1200, true}};
  for (const Case& c : cases) {
    rig::Rig rig;
    std::vector<double> changes;
    rig.peer().on_break = [&](bool on) {
      changes.push_back(rig.now());
      if (on && c.byte_during_break) rig.say(rig.now() + 0.1, "x");
    };
    std::string received;
    rig.run([&] {
      com_set_baud(c.rate);
      send_break();
      delay_10ms(20);
      while (com_rx_ready()) received.push_back(char(com_rx()));
    });
    const std::string label = std::to_string(c.rate) + (c.byte_during_break ? " with a byte in" : "");
    EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false})) << label;
    ASSERT_EQ(changes.size(), 2u) << label;
    // 50 ticks of 10 ms; the first may come at once or a tick later.
    EXPECT_GE(changes[1] - changes[0], 0.49) << label;
    EXPECT_LE(changes[1] - changes[0], 0.52) << label;
    EXPECT_EQ(received, c.byte_during_break ? "x" : "") << label;
  }
}

// The handler clears bit 0 of the command shadow; a change of the shadow
// by the main program holds the interrupt off between its read and its
// write, wherever the interrupt falls.
TEST(SanyoSerial, TransmitterInterruptDuringADtrChangeIsNotUndone) {
  for (int at_call = 1; at_call <= 8; ++at_call) {
    rig::Rig rig;
    bool second_byte_sent = false;
    uint8_t command_after = 0;
    rig.run([&] {
      com_set_baud(9600);
      mask_serial_line(rig, true);  // the transmitter-ready interrupt waits
      com_tx('a');
      int calls = 0;
      sanyo(rig).on_each_platform_call([&] {
        if (++calls == at_call) mask_serial_line(rig, false);
      });
      com_drop_dtr();
      sanyo(rig).on_each_platform_call(nullptr);
      mask_serial_line(rig, false);
      com_tx('b');  // never returns if bit 0 was put back
      second_byte_sent = true;
      delay_10ms(5);
      command_after = sanyo(rig).usart().command();
    }, 5);
    EXPECT_TRUE(second_byte_sent) << "interrupt at call " << at_call;
    EXPECT_EQ(rig.peer().sent, "ab") << at_call;
    EXPECT_EQ(command_after & (kCommandDtr | kCommandTransmit), 0) << at_call;
  }
}

TEST(SanyoSerial, CloseHandsThePortBack) {
  rig::Rig rig;
  uint8_t command = 0, mask = 0;
  rig.run([&] {
    com_close();
    command = sanyo(rig).usart().command();
    mask = sanyo(rig).pic().imr();
  });
  EXPECT_EQ(command, 0x36);  // transmitter off; DTR, RTS, receiver, error reset kept
  EXPECT_EQ(mask & kSerialMaskBit, kSerialMaskBit);
}

// --- the resident system -------------------------------------------------------------

TEST(SanyoSystem, ComOpenPatchesWhatItExpectsAndLeavesAnythingElse) {
  struct Case {
    const char* name;
    platform::SanyoSystemImage image;
    bool patched;
  };
  const Case cases[] = {
      {"as shipped", {}, true},
      {"a second run", {platform::SanyoSystemLayout{}, true}, true},
      {"another system", {kMovedSystem, false}, false},
  };
  for (const Case& c : cases) {
    rig::RigOptions options;
    options.sanyo_system = c.image;
    rig::Rig rig(options);
    std::vector<uint8_t> before, after;
    bool went_on = false;
    rig.run([&] {
      for (const PatchPlace& place : kPatchPlaces) after.push_back(sanyo(rig).system_byte(place.offset));
      went_on = com_set_baud(9600) == 9600;
    });
    for (size_t i = 0; i < std::size(kPatchPlaces); ++i) {
      const uint8_t expected = c.patched ? kPatchPlaces[i].written : 0x00;
      EXPECT_EQ(after[i], expected) << c.name << " at " << std::hex << kPatchPlaces[i].offset;
    }
    EXPECT_TRUE(went_on) << c.name;
  }
}

// A steady stream at 9600 bit/s for three seconds. With the system out of
// the way every byte arrives; while its routines still run, the command
// it writes on each tick switches the receiver off under a character.
TEST(SanyoSystem, UnpatchedSystemLosesCharactersAndPatchedNone) {
  std::string sent;
  for (int i = 0; i < 2800; ++i) sent.push_back(char(' ' + i % 90));
  struct Case {
    const char* name;
    platform::SanyoSystemLayout layout;
    bool loses;
  };
  for (const Case& c : {Case{"patched", {}, false}, Case{"not patched", kMovedSystem, true}}) {
    rig::RigOptions options;
    options.sanyo_system.layout = c.layout;
    rig::Rig rig(options);
    std::string received;
    rig.run([&] {
      com_set_baud(9600);
      rig.peer().say(sent);
      const double until = rig.now() + 4;
      while (rig.now() < until) {
        while (com_rx_ready()) received.push_back(char(com_rx()));
      }
    });
    if (!c.loses) {
      EXPECT_EQ(received, sent) << c.name;
      continue;
    }
    // About one character per 10 ms tick.
    EXPECT_LT(received.size(), sent.size() - 200) << c.name;
    EXPECT_GT(received.size(), sent.size() - 400) << c.name;
    size_t at = 0;  // what arrives is the stream with gaps, in order
    for (char r : received) {
      at = sent.find(r, at);
      ASSERT_NE(at, std::string::npos) << c.name;
      ++at;
    }
  }
}

// --- screen and timer -----------------------------------------------------------------

TEST(SanyoScreen, InsertLineLeavesTheLastRowInPlace) {
  rig::Rig rig;
  rig.run([&] {
    for (int row = 21; row <= 24; ++row) {
      scr_goto(row, 0);
      scr_putc(uint8_t('a' + row - 21));
    }
    scr_goto(21, 0);
    scr_insert_line();
  });
  EXPECT_EQ(rig.row_trimmed(21), "");
  EXPECT_EQ(rig.row_trimmed(22), "a");
  EXPECT_EQ(rig.row_trimmed(23), "b");
  EXPECT_EQ(rig.row_trimmed(24), "d");  // "c" went; the last row stayed
}

TEST(SanyoTimer, TickersCountTenMillisecondsAHundredTimesASecond) {
  rig::Rig rig;
  Ticker ticker;
  int32_t counted = -1;
  double started = 0, ended = 0;
  rig.run([&] {
    int slot = ticker_add(&ticker);
    ticker_set(ticker, 0);
    started = rig.now();
    delay_10ms(100);
    ended = rig.now();
    counted = ticker_get(ticker);
    ticker_drop(slot);
  });
  EXPECT_NEAR(ended - started, 1.0, 0.011);
  EXPECT_NEAR(counted, 1000, 10);
  EXPECT_EQ(counted % 10, 0);
}

}  // namespace
