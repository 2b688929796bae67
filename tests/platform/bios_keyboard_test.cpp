/*
 * Drives the BIOS keyboard service with registers filled in as for INT 16h, after push_key has put
 * keys in as the hardware side would. The fixture resets the keyboard over its own FarMemory, so a
 * test begins with an empty ring, and what it pushes can also be read straight from segment 40h.
 */
#include "platform/firmware/bios_keyboard.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_fault.h"

namespace platform {
namespace {

class BiosKeyboardTest : public testing::Test {
 protected:
  BiosKeyboardTest() { keyboard.reset(); }

  cpu::Regs call(uint8_t function) {
    cpu::Regs regs;
    regs.set_ah(function);
    keyboard.call(regs);
    return regs;
  }
  // Function 01h sets the zero flag when the buffer is empty, so a clear flag means a key; the key
  // stays in the ring.
  bool key_waiting() { return !(call(0x01).flags & cpu::kZeroFlag); }

  FarMemory memory;
  BiosKeyboard keyboard{memory};
};

TEST_F(BiosKeyboardTest, KeysComeOutInOrderWithScanCodeInAhAndCharacterInAl) {
  keyboard.push_key('a', 0x1E);
  keyboard.push_key(0, scan::F1);
  keyboard.push_key(0x1B, scan::Esc);
  EXPECT_EQ(call(0x00).ax, 0x1E61);
  cpu::Regs extended = call(0x00);
  EXPECT_EQ(extended.al(), 0) << "extended keys have character 0";
  EXPECT_EQ(extended.ah(), scan::F1);
  EXPECT_EQ(call(0x00).ax, 0x011B);
  EXPECT_TRUE(keyboard.empty());
}

TEST_F(BiosKeyboardTest, PeekSetsZeroFlagWhenEmptyAndOtherwiseLeavesTheKey) {
  EXPECT_FALSE(key_waiting());
  keyboard.push_key(0, scan::PgDn);
  cpu::Regs regs = call(0x01);
  EXPECT_FALSE(regs.flags & cpu::kZeroFlag);
  EXPECT_EQ(regs.ax, scan::PgDn << 8);
  EXPECT_TRUE(key_waiting()) << "still there after a peek";
  call(0x00);
  EXPECT_FALSE(key_waiting());
}

TEST_F(BiosKeyboardTest, ShiftFlagsAreClear) { EXPECT_EQ(call(0x02).al(), 0); }

// One key moves the tail on by a word, 1Eh to 20h, and leaves the head; the word holds scan code
// 2Dh over 'x' (78h).
TEST_F(BiosKeyboardTest, TheRingIsTheBiosDataArea) {
  keyboard.push_key('x', 0x2D);
  EXPECT_EQ(memory.read16(0x40, 0x1A), 0x1E) << "head";
  EXPECT_EQ(memory.read16(0x40, 0x1C), 0x20) << "tail";
  EXPECT_EQ(memory.read16(0x40, 0x1E), 0x2D78);
}

TEST_F(BiosKeyboardTest, HoldsFifteenKeysAndWrapsAroundTheRing) {
  // Equal head and tail mean empty, so sixteen slots hold fifteen keys. Three rounds make 45 keys,
  // which carries both pointers past the ring's end.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.push_key(uint8_t('a' + i), uint8_t(i)));
    EXPECT_FALSE(keyboard.push_key('!', 0x02)) << "a full buffer loses the key";
    for (int i = 0; i < 15; ++i) EXPECT_EQ(call(0x00).al(), 'a' + i) << "round " << round;
    EXPECT_TRUE(keyboard.empty());
  }
}

TEST_F(BiosKeyboardTest, ReadWaitsUntilAKeyArrives) {
  int turns = 0;
  keyboard.wait_for_key = [&] {
    // Two turns bring no key and the read must go on waiting; the third ends it.
    if (++turns == 3) keyboard.push_key('k', 0x25);
  };
  EXPECT_EQ(call(0x00).al(), 'k');
  EXPECT_EQ(turns, 3);
}

// With wait_for_key unset no key could ever arrive, so the read throws instead of hanging.
TEST_F(BiosKeyboardTest, ReadWithNothingToWaitOnIsAMachineFault) {
  EXPECT_THROW(call(0x00), MachineFault);
}

}  // namespace
}  // namespace platform
