/*
 * Converts between host time stamps and DOS's 16-bit date and time words, going through the host's
 * local calendar both ways. Packing limits the moment as a whole to the years 1980 to 2107, while
 * unpacking limits each field on its own before mktime sees it. A round trip can lose one second,
 * as the time word counts in twos.
 */
#include "platform/dos/dos_clock.h"

#include <algorithm>

namespace platform::dos {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

uint16_t pack_date(int year, int month, int day) {
  // 15 March 2024 gives 44 << 9, 3 << 5 and 15, together 586Fh.
  return uint16_t(((year - kFirstYear) << 9) | (month << 5) | day);
}

uint16_t pack_time(int hour, int minute, int second) {
  return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace

PackedDateTime pack_date_time(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return {pack_date(kFirstYear, 1, 1), 0};
  int year = local.tm_year + 1900;
  if (year < kFirstYear) return {pack_date(kFirstYear, 1, 1), 0};
  if (year > kLastYear) return {pack_date(kLastYear, 12, 31), pack_time(23, 59, 58)};
  // A leap second (tm_sec 60) still fits the 2-second field's range.
  int second = std::min(local.tm_sec, 59);
  return {pack_date(year, local.tm_mon + 1, local.tm_mday),
          pack_time(local.tm_hour, local.tm_min, second)};
}

std::time_t unpack_date_time(PackedDateTime packed) {
  int year = kFirstYear + (packed.date >> 9);
  int month = std::clamp((packed.date >> 5) & 0x0F, 1, 12);
  // The day's limit depends on the month already clamped above: a date word of 0 becomes 1 January
  // 1980, and 31 April becomes 30 April.
  int day = std::clamp(packed.date & 0x1F, 1, days_in_month(year, month));
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = std::min(packed.time >> 11, 23);
  local.tm_min = std::min((packed.time >> 5) & 0x3F, 59);
  local.tm_sec = std::min((packed.time & 0x1F) * 2, 58);
  // -1 makes mktime work out whether daylight saving applies on that date; a fixed 0 would shift
  // summer times by the saving.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace platform::dos
