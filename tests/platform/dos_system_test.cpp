// The calls that are not about files: vectors, the DTA, clock, version,
// Ctrl-Break, switch character, exit, unknown functions.
#include "dos_fixture.h"
#include "platform/cpu/machine_exit.h"

namespace platform::dos_test {
namespace {

using DosSystemTest = DosFixture;

// Each vector takes four bytes, so number 1Ch lies at 0x70, offset word first. Both directions are
// checked against memory, since programs may also change the table without calling DOS.
TEST_F(DosSystemTest, VectorsLiveInTheTableAtAddressZero) {
  cpu::Regs set = regs(0x25, 0x1C);
  set.ds = 0x1234;
  set.dx = 0x5678;
  EXPECT_EQ(status(set), 0);
  EXPECT_EQ(memory_.read16(0, 0x1C * 4), 0x5678);      // offset first
  EXPECT_EQ(memory_.read16(0, 0x1C * 4 + 2), 0x1234);  // then segment
  // Written past DOS on purpose: 35h must read the table itself and not remember what 25h was
  // given.
  memory_.write16(0, 0xFF * 4, 0xBEEF);
  memory_.write16(0, 0xFF * 4 + 2, 0xF000);
  cpu::Regs get = regs(0x35, 0xFF);
  EXPECT_EQ(status(get), 0);
  EXPECT_EQ(get.bx, 0xBEEF);
  EXPECT_EQ(get.es, 0xF000);
  get = regs(0x35, 0x1C);
  run(get);
  EXPECT_EQ(get.bx, 0x5678);
  EXPECT_EQ(get.es, 0x1234);
}

// Exit leaves through an exception, so the call must not return. The DOS object remains usable
// afterwards, which lets the close show that the handle is gone.
TEST_F(DosSystemTest, ExitThrowsTheCodeAndClosesFiles) {
  make_file("KEPT.TXT", "x");
  int handle = open("KEPT.TXT", 0);
  cpu::Regs r = regs(0x4C, 3);
  try {
    dos_->call(r);
    ADD_FAILURE() << "exit returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  EXPECT_EQ(close(handle), failed(DosError::invalid_handle));
}

TEST_F(DosSystemTest, DtaIsSetAndReported) {
  cpu::Regs get = regs(0x2F);
  run(get);
  void* default_dta = get.es_di;
  ASSERT_NE(default_dta, nullptr);
  uint8_t mine[43];
  cpu::Regs set = regs(0x1A);
  set.ds_dx = mine;
  run(set);
  get = regs(0x2F);
  run(get);
  EXPECT_EQ(get.es_di, mine);
  set = regs(0x1A);  // no buffer: back to DOS's own
  run(set);
  get = regs(0x2F);
  run(get);
  EXPECT_EQ(get.es_di, default_dta);
  // Moves away from the default once more, so that the reset has something to restore.
  set.ds_dx = mine;
  run(set);
  dos_->reset();
  get = regs(0x2F);
  run(get);
  EXPECT_EQ(get.es_di, default_dta);
}

// For both functions AL 0 reads the setting into DL and AL 1 stores it from there. Both are
// changed before the reset, so the checks after it cannot pass on untouched values.
TEST_F(DosSystemTest, SettingsOfBreakAndSwitchCharacter) {
  cpu::Regs r = regs(0x33, 0);
  run(r);
  EXPECT_EQ(r.dl(), 1);  // on at power-on
  r = regs(0x33, 1);
  r.set_dl(0);
  run(r);
  r = regs(0x33, 0);
  run(r);
  EXPECT_EQ(r.dl(), 0);

  r = regs(0x37, 0);
  run(r);
  EXPECT_EQ(r.dl(), '/');
  r = regs(0x37, 1);
  r.set_dl('-');
  run(r);
  r = regs(0x37, 0);
  run(r);
  EXPECT_EQ(r.dl(), '-');

  dos_->reset();
  r = regs(0x33, 0);
  run(r);
  EXPECT_EQ(r.dl(), 1);
  r = regs(0x37, 0);
  run(r);
  EXPECT_EQ(r.dl(), '/');
  // A subfunction that 37h does not know is reported as FFh in AL.
  r = regs(0x37, 9);
  run(r);
  EXPECT_EQ(r.al(), 0xFF);
}

// The clock is replaced by a fixed local moment. Months shift by one (tm_mon 10 is November), the
// year comes back in full, weekdays count from Sunday as 0, and 530 ms become 53 hundredths.
TEST_F(DosSystemTest, DateAndTimeComeFromTheClock) {
  std::tm local{};
  local.tm_year = 88, local.tm_mon = 10, local.tm_mday = 24, local.tm_hour = 21, local.tm_min = 7;
  local.tm_sec = 42, local.tm_isdst = -1;
  auto moment =
      std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(530);
  dos_->set_clock([moment] { return moment; });
  cpu::Regs date = regs(0x2A);
  run(date);
  EXPECT_EQ(date.cx, 1988);
  EXPECT_EQ(date.dh(), 11);
  EXPECT_EQ(date.dl(), 24);
  EXPECT_EQ(date.al(), 4);  // a Thursday
  cpu::Regs time = regs(0x2C);
  run(time);
  EXPECT_EQ(time.ch(), 21);
  EXPECT_EQ(time.cl(), 7);
  EXPECT_EQ(time.dh(), 42);
  EXPECT_EQ(time.dl(), 53);
}

TEST_F(DosSystemTest, VersionAndUnknownFunctions) {
  cpu::Regs r = regs(0x30);
  run(r);
  // The major version is in AL and the minor in AH, as a plain number: 3.30.
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 30);
  for (uint8_t function : {0x00, 0x3B, 0x44, 0x48, 0x4B, 0x5A, 0xFF}) {
    r = regs(function);
    EXPECT_EQ(run(r), failed(DosError::invalid_function)) << int(function);
  }
  // Seek methods run from 0 to 2, so 3 is refused as an invalid function.
  r = regs(0x42, 3);
  r.bx = 1;
  EXPECT_EQ(run(r), failed(DosError::invalid_function));
}

}  // namespace
}  // namespace platform::dos_test
