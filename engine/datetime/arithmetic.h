// Adding to and subtracting dates, times and timestamps. Each primitive
// leaves 0 or its engine error code in the last conversion code.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/error_codes.h"
#include "platform/clock/clock.h"

namespace brenvox {

// Seconds of a timestamp's local time since the epoch, and back; -12137 for
// years before 1900 or after the calendar's last year, or moments the C
// library cannot represent, -10002 when the seconds have no local time.
std::optional<std::int64_t> timestamp_clock_seconds(const DateTimeRecord& ts, ErrorCode& code);
std::optional<DateTimeRecord> timestamp_from_clock_seconds(std::int64_t seconds,
                                                          ErrorCode& code);

// -12137 and the date unchanged when the result's year lies outside the
// calendar (kFirstYear to kLastYear).
DateTimeRecord date_add_days(const DateTimeRecord& date, std::int64_t n);
// JDN of d1 - JDN of d2; -12128 when either JDN is 0.
std::int64_t date_diff_days(const DateTimeRecord& d1, const DateTimeRecord& d2);

// The time n seconds later (hundredths 0); -12137 and the time unchanged when
// the time or the result is not a valid time of one day.
DateTimeRecord time_add_seconds(const DateTimeRecord& t, std::int64_t n);
std::int32_t time_diff_seconds(const DateTimeRecord& t1, const DateTimeRecord& t2);

// Through the local C time, so across a daylight-saving change n seconds of
// real time pass; hundredths become 0; unchanged on error.
DateTimeRecord timestamp_add_seconds(const DateTimeRecord& ts, std::int64_t n);
std::int64_t timestamp_diff_seconds(const DateTimeRecord& ts1, const DateTimeRecord& ts2);

}  // namespace brenvox
