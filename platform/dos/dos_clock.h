// DOS packed dates and times, and their link with host time (local time).
//
//   time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
//   date: bits 15-9 year - 1980, 8-5 month, 4-0 day
#pragma once

#include <cstdint>
#include <ctime>

namespace platform::dos {

struct PackedDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  friend bool operator==(PackedDateTime, PackedDateTime) = default;
};

// The local date and time of a host time stamp. Moments before 1980-01-01
// give 1980-01-01 00:00:00, moments after the end of 2107 give its last
// second; seconds are rounded down to even.
PackedDateTime pack_date_time(std::time_t moment);

// The host time stamp of a packed local date and time. Fields out of range
// (month 0, day 31 of a 30-day month, hour 25) are brought to the nearest
// valid value first, since a host time stamp cannot hold them.
std::time_t unpack_date_time(PackedDateTime packed);

}  // namespace platform::dos
