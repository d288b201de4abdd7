// Pins the time zone and the clock: UTC, 5 March 2026 at noon.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/datetime/settings.h"
#include "platform/clock/clock.h"

namespace brenvox {

// tzset makes the C library read TZ again; without it local time could stay in the old zone. A
// test may switch zones after SetUp, and the next SetUp returns to UTC.
inline void use_zone(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_zone("UTC");
    // Milliseconds since 1970: 1772712000 seconds are 20517.5 days, hence noon.
    clock_fix_now(1772712000000);
    set_running_format(datetime_format_defaults());
  }
  void TearDown() override {
    clock_release_now();
    set_running_format(datetime_format_defaults());
  }
};

// The casts narrow without a check, so an impossible month such as 13 reaches the code under test
// unchanged.
inline DateTimeRecord date_of(int y, int m, int d) {
  DateTimeRecord r;
  r.year = static_cast<std::uint16_t>(y);
  r.month = static_cast<std::uint8_t>(m);
  r.day = static_cast<std::uint8_t>(d);
  return r;
}

inline DateTimeRecord time_of(int h, int mi, int s = 0, int hu = 0) {
  DateTimeRecord r;
  r.hour = static_cast<std::uint8_t>(h);
  r.minute = static_cast<std::uint8_t>(mi);
  r.second = static_cast<std::uint8_t>(s);
  r.hundredths = static_cast<std::uint8_t>(hu);
  return r;
}

inline DateTimeRecord stamp_of(int y, int m, int d, int h, int mi, int s = 0, int hu = 0) {
  DateTimeRecord r = time_of(h, mi, s, hu);
  const DateTimeRecord date = date_of(y, m, d);
  r.year = date.year;
  r.month = date.month;
  r.day = date.day;
  return r;
}

}  // namespace brenvox
