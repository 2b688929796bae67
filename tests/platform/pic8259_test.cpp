#include "platform/chips/pic8259.h"

#include <gtest/gtest.h>

#include <random>

namespace platform {
namespace {

constexpr int kCommand = 0, kData = 1;
constexpr uint8_t kEoi = 0x20;
constexpr uint8_t kReadIrr = 0x0A, kReadIsr = 0x0B;

Pic8259 unmasked_pic() {
  Pic8259 pic;
  pic.write(kData, 0x00);
  return pic;
}

TEST(Pic8259, PowerOnMaskLetsOnlyTimerKeyboardAndDisketteThrough) {
  Pic8259 pic;
  EXPECT_EQ(pic.read(kData), 0xBC);
  pic.raise(4);
  pic.raise(3);
  EXPECT_EQ(pic.acknowledge(), -1);
  pic.raise(1);
  EXPECT_EQ(pic.acknowledge(), 0x08 + 1);
}

TEST(Pic8259, MaskedRequestWaitsUntilUnmasked) {
  Pic8259 pic;
  pic.raise(4);
  EXPECT_EQ(pic.acknowledge(), -1);
  EXPECT_EQ(pic.irr(), 0x10);
  pic.write(kData, uint8_t(pic.read(kData) & 0xEF));
  EXPECT_EQ(pic.acknowledge(), 0x0C);
  EXPECT_EQ(pic.irr(), 0x00);
  EXPECT_EQ(pic.isr(), 0x10);
}

TEST(Pic8259, LowerLineNumberWinsAndInServiceBlocksEqualAndLower) {
  Pic8259 pic = unmasked_pic();
  pic.raise(4);
  pic.raise(3);
  EXPECT_EQ(pic.acknowledge(), 0x0B);  // IRQ3 before IRQ4
  EXPECT_EQ(pic.acknowledge(), -1);    // IRQ4 waits behind IRQ3 in service
  pic.lower(3);
  pic.raise(3);
  EXPECT_EQ(pic.acknowledge(), -1);  // so does a new IRQ3
  pic.write(kCommand, kEoi);
  EXPECT_EQ(pic.acknowledge(), 0x0B);
  pic.write(kCommand, kEoi);
  EXPECT_EQ(pic.acknowledge(), 0x0C);
}

TEST(Pic8259, HigherPriorityNestsAndEoiEndsTheHighestInService) {
  Pic8259 pic = unmasked_pic();
  pic.raise(4);
  EXPECT_EQ(pic.acknowledge(), 0x0C);
  pic.raise(0);
  EXPECT_EQ(pic.acknowledge(), 0x08);  // the timer interrupts the serial handler
  EXPECT_EQ(pic.isr(), 0x11);
  pic.write(kCommand, kEoi);
  EXPECT_EQ(pic.isr(), 0x10);  // the timer's EOI ended the timer, not IRQ4
  pic.write(kCommand, kEoi);
  EXPECT_EQ(pic.isr(), 0x00);
}

TEST(Pic8259, RequestsLatchOnRisingEdgesOnly) {
  Pic8259 pic = unmasked_pic();
  pic.raise(4);
  EXPECT_EQ(pic.acknowledge(), 0x0C);
  pic.write(kCommand, kEoi);
  pic.raise(4);  // still high: no new edge
  EXPECT_EQ(pic.acknowledge(), -1);
  pic.lower(4);
  EXPECT_EQ(pic.acknowledge(), -1);
  pic.raise(4);
  EXPECT_EQ(pic.acknowledge(), 0x0C);
}

TEST(Pic8259, RequestLatchedByAnEdgeSurvivesTheLineDropping) {
  Pic8259 pic = unmasked_pic();
  pic.raise(0);
  pic.lower(0);
  EXPECT_EQ(pic.acknowledge(), 0x08);
}

TEST(Pic8259, Ocw3SelectsWhichRegisterTheCommandPortReads) {
  Pic8259 pic = unmasked_pic();
  pic.raise(4);
  pic.raise(3);
  pic.acknowledge();
  EXPECT_EQ(pic.read(kCommand), 0x10);  // IRR after power-on
  pic.write(kCommand, kReadIsr);
  EXPECT_EQ(pic.read(kCommand), 0x08);
  pic.write(kCommand, kReadIrr);
  EXPECT_EQ(pic.read(kCommand), 0x10);
}

TEST(Pic8259, SpecificEoiEndsTheNamedLine) {
  Pic8259 pic = unmasked_pic();
  pic.raise(4);
  pic.acknowledge();
  pic.raise(0);
  pic.acknowledge();
  pic.write(kCommand, 0x60 | 4);
  EXPECT_EQ(pic.isr(), 0x01);
}

struct InitCase {
  const char* name;
  std::vector<uint8_t> data_bytes;  // after ICW1
  uint8_t icw1;
  uint8_t vector_base;
};

class Pic8259Init : public testing::TestWithParam<InitCase> {};

TEST_P(Pic8259Init, SequenceSetsVectorBaseAndThenDataPortIsTheMask) {
  const InitCase& c = GetParam();
  Pic8259 pic;
  pic.raise(0);
  pic.write(kCommand, c.icw1);
  EXPECT_EQ(pic.irr(), 0) << "ICW1 forgets latched requests";
  for (uint8_t byte : c.data_bytes) pic.write(kData, byte);
  EXPECT_EQ(pic.vector_base(), c.vector_base);
  EXPECT_EQ(pic.imr(), 0x00);
  pic.write(kData, 0xFE);
  EXPECT_EQ(pic.imr(), 0xFE);
  pic.lower(1);
  pic.raise(1);
  EXPECT_EQ(pic.acknowledge(), -1);
  pic.lower(0);
  pic.raise(0);
  EXPECT_EQ(pic.acknowledge(), c.vector_base);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Pic8259Init,
    testing::Values(InitCase{"PcSingleWithIcw4", {0x08, 0x01}, 0x13, 0x08},
                    InitCase{"CascadeWithIcw3AndIcw4", {0x50, 0x04, 0x01}, 0x11, 0x50},
                    InitCase{"SingleWithoutIcw4", {0x68}, 0x12, 0x68}),
    [](const auto& info) { return std::string(info.param.name); });

// A machine whose firmware leaves the vectors at F8h and the chip in
// automatic end of interrupt: an acknowledged line is not in service, so
// handlers that signal nothing do not block the next request.
TEST(Pic8259, ConfiguredVectorBaseAndAutomaticEndOfInterrupt) {
  Pic8259 pic(0xFE, 0xF8, true);
  EXPECT_EQ(pic.read(kData), 0xFE);
  pic.raise(2);
  EXPECT_EQ(pic.acknowledge(), -1);  // masked
  pic.write(kData, 0xFA);
  EXPECT_EQ(pic.acknowledge(), 0xFA);
  EXPECT_EQ(pic.isr(), 0);
  pic.lower(2);
  pic.raise(2);
  pic.raise(0);
  EXPECT_EQ(pic.acknowledge(), 0xF8);
  EXPECT_EQ(pic.acknowledge(), 0xFA);
  pic.write(kCommand, 0x13);  // ICW1 with ICW4
  pic.write(kData, 0xF8);
  pic.write(kData, 0x01);  // ICW4: normal end of interrupt
  EXPECT_FALSE(pic.auto_eoi());
}

// The INT output the CPU looks at instead of asking: after every kind of
// change (requests, masks, EOIs, initialisation, acknowledges, reset) it
// says exactly whether an acknowledge would hand over a request.
TEST(Pic8259, RequestOutputFollowsEveryChange) {
  for (bool auto_eoi : {false, true}) {
    Pic8259 pic(0x00, 0x08, auto_eoi);
    std::mt19937 random(7);
    int high = 0;
    for (int step = 0; step < 20000; ++step) {
      const int line = int(random() % 8);
      const uint8_t value = uint8_t(random());
      switch (random() % 9) {
        case 0: case 1: pic.raise(line); break;
        case 2: case 3: pic.lower(line); break;
        case 4: pic.write(kData, uint8_t(value & random())); break;  // masks, or an ICW
        case 5: pic.write(kCommand, value & 0x10 ? value : uint8_t(value & 0x6F)); break;
        case 6: pic.write(kCommand, kEoi); break;
        case 7: pic.acknowledge(); break;
        case 8: if (random() % 100 == 0) pic.reset(); break;
      }
      ASSERT_EQ(pic.request_output(), pic.deliverable_line() >= 0) << "step " << step;
      high += pic.request_output();
    }
    EXPECT_GT(high, 1000) << "the output was seen high";
    EXPECT_LT(high, 19000) << "and low";
  }
}

}  // namespace
}  // namespace platform
