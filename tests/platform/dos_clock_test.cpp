/*
 * Checks the conversion between DOS's packed date and time words and host time. Some tests send
 * packed words through unpack_date_time() and back through pack_date_time(); others start from a
 * host time made with mktime(), so both sides work in local time. Moments and fields outside what
 * the words can hold must come to the nearest value they can.
 */
#include "platform/dos/dos_clock.h"

#include <gtest/gtest.h>

namespace platform::dos {
namespace {

// Nothing is checked, so 31 April can be built too. For example, date(1990, 5, 3) gives 10 << 9 |
// 5 << 5 | 3 = 14A3h.
uint16_t date(int year, int month, int day) {
  return uint16_t(((year - 1980) << 9) | (month << 5) | day);
}
uint16_t time(int hour, int minute, int second) {
  return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosClockTest, PackedDatesRoundTripThroughHostTime) {
  PackedDateTime stamps[] = {
      {date(1980, 1, 1), time(0, 0, 0)},      {date(1985, 6, 15), time(12, 34, 56)},
      {date(1999, 12, 31), time(23, 59, 58)}, {date(2000, 2, 29), time(7, 5, 2)},
      {date(2107, 12, 31), time(11, 0, 0)},
  };
  for (PackedDateTime stamp : stamps) {
    EXPECT_EQ(pack_date_time(unpack_date_time(stamp)), stamp) << stamp.date << " " << stamp.time;
  }
}

TEST(DosClockTest, EarlyMomentsBecomeTheFirstDosDay) {
  // Host time 0 falls around the start of 1970, before the first DOS year.
  EXPECT_EQ(pack_date_time(0), (PackedDateTime{date(1980, 1, 1), 0}));
  std::tm local{};
  local.tm_year = 79, local.tm_mon = 11, local.tm_mday = 31, local.tm_hour = 12,
  local.tm_isdst = -1;
  EXPECT_EQ(pack_date_time(std::mktime(&local)), (PackedDateTime{date(1980, 1, 1), 0}));
}

TEST(DosClockTest, LateMomentsBecomeTheLastDosSecond) {
  std::tm local{};
  local.tm_year = 2200 - 1900, local.tm_mon = 5, local.tm_mday = 1, local.tm_isdst = -1;
  EXPECT_EQ(pack_date_time(std::mktime(&local)),
            (PackedDateTime{date(2107, 12, 31), time(23, 59, 58)}));
}

TEST(DosClockTest, OddSecondsRoundDown) {
  std::tm local{};
  local.tm_year = 90, local.tm_mon = 4, local.tm_mday = 3, local.tm_hour = 4, local.tm_min = 5;
  local.tm_sec = 7, local.tm_isdst = -1;
  EXPECT_EQ(pack_date_time(std::mktime(&local)), (PackedDateTime{date(1990, 5, 3), time(4, 5, 6)}));
}

TEST(DosClockTest, FieldsOutOfRangeComeToTheNearestValidValue) {
  struct Case {
    PackedDateTime given, kept;
  } cases[] = {
      {{uint16_t(date(1990, 1, 1) & ~0x01E0), 0}, {date(1990, 1, 1), 0}},  // month 0
      {{date(1990, 4, 31), 0}, {date(1990, 4, 30), 0}},
      {{date(1990, 2, 0), 0}, {date(1990, 2, 1), 0}},
      {{date(1990, 3, 3), uint16_t((25 << 11) | (63 << 5) | 31)},
       {date(1990, 3, 3), time(23, 59, 58)}},
  };
  // The last case holds 25:63:62, seconds being stored halved (31 * 2), and comes back as
  // 23:59:58.
  for (const Case& c : cases) {
    EXPECT_EQ(pack_date_time(unpack_date_time(c.given)), c.kept)
        << c.given.date << " " << c.given.time;
  }
}

}  // namespace
}  // namespace platform::dos
