/*
 * Adds to and subtracts dates through Julian Day Numbers, times through seconds since midnight,
 * and timestamps through the clock's local seconds. The two clock conversions report through a
 * code parameter; the other functions report through the shared last conversion code, so a caller
 * must read it before the next operation overwrites it. A failed addition gives back its input, so
 * the result alone does not show whether it worked.
 */
#include "engine/datetime/arithmetic.h"

#include "engine/datetime/calendar.h"
#include "engine/values/calc_state.h"

namespace brenvox {

std::optional<std::int64_t> timestamp_clock_seconds(const DateTimeRecord& ts, ErrorCode& code) {
  code = 0;
  if (ts.year < 1900) {
    code = err::kDateTimeOutOfRange;
    return std::nullopt;
  }
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
  // Hundredths have no field there and are dropped.
  fields.tm_year = ts.year - 1900;
  fields.tm_mon = ts.month - 1;
  fields.tm_mday = ts.day;
  fields.tm_hour = ts.hour;
  fields.tm_min = ts.minute;
  fields.tm_sec = ts.second;
  const auto seconds = clock_from_local_fields(fields);
  if (!seconds) code = err::kDateTimeOutOfRange;
  return seconds;
}

std::optional<DateTimeRecord> timestamp_from_clock_seconds(std::int64_t seconds, ErrorCode& code) {
  code = 0;
  const auto tm = clock_local_fields(seconds);
  if (!tm) {
    code = err::kInvalidDateTimeLiteral;
    return std::nullopt;
  }
  // Tested in 64 bits before the cast below cuts the year to 16.
  if (!year_in_calendar(std::int64_t{tm->tm_year} + 1900)) {
    code = err::kDateTimeOutOfRange;
    return std::nullopt;
  }
  DateTimeRecord r;
  r.year = static_cast<std::uint16_t>(tm->tm_year + 1900);
  r.month = static_cast<std::uint8_t>(tm->tm_mon + 1);
  r.day = static_cast<std::uint8_t>(tm->tm_mday);
  r.hour = static_cast<std::uint8_t>(tm->tm_hour);
  r.minute = static_cast<std::uint8_t>(tm->tm_min);
  r.second = static_cast<std::uint8_t>(tm->tm_sec);
  return r;
}

DateTimeRecord date_add_days(const DateTimeRecord& date, std::int64_t n) {
  // A year beyond the calendar would wrap in storage and in the text form.
  if (!year_in_calendar(civil_from_jdn(date_to_jdn(date) + n).year)) {
    set_last_conversion_code(err::kDateTimeOutOfRange);
    return date;
  }
  clear_last_conversion_code();
  DateTimeRecord r = date;
  date_plus_days(r, n);
  return r;
}

std::int64_t date_diff_days(const DateTimeRecord& d1, const DateTimeRecord& d2) {
  const std::int64_t j1 = date_to_jdn(d1);
  const std::int64_t j2 = date_to_jdn(d2);
  set_last_conversion_code(j1 == 0 || j2 == 0 ? err::kDateCalculation : 0);
  return j1 - j2;
}

DateTimeRecord time_add_seconds(const DateTimeRecord& t, std::int64_t n) {
  // The error is set first so that both early returns carry it; only the success path clears it.
  set_last_conversion_code(err::kDateTimeOutOfRange);
  if (!time_is_valid(t)) return t;
  const std::int64_t s = time_seconds(t) + n;
  // 86400 itself passes: 23:59:30 plus 30 gives hour 24, minute 0, second 0, the one form of hour
  // 24 that time_is_valid accepts.
  if (s < 0 || s > 86400) return t;
  clear_last_conversion_code();
  DateTimeRecord r = t;
  r.hour = static_cast<std::uint8_t>(s / 3600);
  r.minute = static_cast<std::uint8_t>(s / 60 % 60);
  r.second = static_cast<std::uint8_t>(s % 60);
  r.hundredths = 0;
  return r;
}

std::int32_t time_diff_seconds(const DateTimeRecord& t1, const DateTimeRecord& t2) {
  set_last_conversion_code(time_is_valid(t1) && time_is_valid(t2) ? 0 : err::kDateTimeOutOfRange);
  return time_seconds(t1) - time_seconds(t2);
}

DateTimeRecord timestamp_add_seconds(const DateTimeRecord& ts, std::int64_t n) {
  ErrorCode code;
  const auto seconds = timestamp_clock_seconds(ts, code);
  std::optional<DateTimeRecord> r;
  if (seconds) r = timestamp_from_clock_seconds(*seconds + n, code);
  set_last_conversion_code(code);
  return r ? *r : ts;
}

std::int64_t timestamp_diff_seconds(const DateTimeRecord& ts1, const DateTimeRecord& ts2) {
  ErrorCode code;
  const auto s1 = timestamp_clock_seconds(ts1, code);
  std::optional<std::int64_t> s2;
  // Skipped when the first conversion failed: timestamp_clock_seconds starts by setting code to 0,
  // which would erase the first error.
  if (s1) s2 = timestamp_clock_seconds(ts2, code);
  set_last_conversion_code(code);
  return s1 && s2 ? *s1 - *s2 : 0;
}

}  // namespace brenvox
