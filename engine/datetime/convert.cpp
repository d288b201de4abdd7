/*
 * Converts dates, times and timestamps to and from text, integers, floats and binary images. The
 * usual path decodes the source into a DateTimeRecord or a number, checks it, and passes it to a
 * writer that tests the target's width and encodes. *length carries the target's capacity in and
 * the produced length out, so helpers must read it before they write it. Errors found on the way
 * are recorded by fail, which also zeroes the length; a target too small for a date or time
 * instead reports the width it needs.
 */
#include "engine/datetime/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/datetime/arithmetic.h"
#include "engine/datetime/calendar.h"
#include "engine/datetime/settings.h"
#include "engine/datetime/storage.h"
#include "engine/datetime/text.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_image.h"
#include "engine/values/text_forms.h"

namespace brenvox {
namespace {

// Keeps the definitions on one signature, which must match the declarations in the header. Only
// the scales are marked as possibly unused; routines whose source has a fixed width discard
// source_length themselves.
#define CONVERSION(name)                                                                 \
  ErrorCode name(std::uint32_t* length, [[maybe_unused]] unsigned scale, std::uint8_t* target, \
                 std::uint32_t source_length, [[maybe_unused]] unsigned source_scale,          \
                 const std::uint8_t* source)

// Overwrites the capacity in *length, so any width test has to come before this call.
ErrorCode fail(std::uint32_t* length, ErrorCode code) {
  *length = 0;
  return set_conversion_code(code);
}

bool int_width(std::uint32_t n) { return n == 1 || n == 2 || n == 4; }

// An empty result means a width other than 1, 2 or 4, not a bad value; the callers turn it into
// kIllegalConversion.
std::optional<std::int64_t> read_signed(std::uint32_t n, const std::uint8_t* p) {
  if (!int_width(n)) return std::nullopt;
  return int_image_read(p, n, true);
}

// Zero-extends an UNSIGNED image to a 4-byte SIGNED one.
bool widen_unsigned(std::uint32_t n, const std::uint8_t* p, std::uint8_t out[4]) {
  // Widening keeps small unsigned values positive in the signed routines: a one-byte 255 would
  // otherwise read as -1.
  if (!int_width(n)) return false;
  store_integer(out, 4, int_image_read(p, n, false));
  return true;
}

// The low bytes of v at a width of 1, 2 or 4.
ErrorCode store_int(std::uint32_t* length, std::uint8_t* target, std::int64_t v) {
  // Here *length is the exact width of the integer, not an upper bound, and it stays as it is on
  // success. The value is not range-checked: 300 in a one-byte target leaves 44.
  if (!int_width(*length)) return fail(length, err::kIllegalTypeInConversion);
  store_integer(target, *length, v);
  return 0;
}

std::optional<double> read_float(std::uint32_t n, const std::uint8_t* p) {
  if (n != 4 && n != 8) return std::nullopt;
  return float_image_read(p, n);
}

ErrorCode store_float(std::uint32_t* length, std::uint8_t* target, double v) {
  if (*length != 4 && *length != 8) return fail(length, err::kInvalidFloatLiteral);
  float_image_write(target, *length, v);
  return 0;
}

// Date and time targets need their whole width.
bool room_for(std::uint32_t* length, std::uint32_t width) {
  // The comparison has to come before *length is replaced by the required width.
  const bool ok = *length >= width;
  *length = width;
  return ok;
}

ErrorCode put_date(std::uint32_t* length, std::uint8_t* target, const DateTimeRecord& r) {
  // Does not go through fail, which would zero the length and lose the required width that
  // room_for has just stored for the caller.
  if (!room_for(length, kDateBytes)) return set_conversion_code(err::kIllegalTypeInConversion);
  date_to_bytes(r, target);
  return 0;
}

ErrorCode put_time(std::uint32_t* length, std::uint8_t* target, const DateTimeRecord& r) {
  if (!room_for(length, kTimeBytes)) return set_conversion_code(err::kIllegalTypeInConversion);
  time_to_bytes(r, target);
  return 0;
}

ErrorCode put_timestamp(std::uint32_t* length, std::uint8_t* target, const DateTimeRecord& r) {
  if (!room_for(length, kTimestampBytes)) return set_conversion_code(err::kIllegalTypeInConversion);
  timestamp_to_bytes(r, target);
  return 0;
}

ErrorCode to_text(ErrorCode (*format)(const DateTimeSettings&, const DateTimeRecord&, TextOut&),
            std::uint32_t* length, std::uint8_t* target, const DateTimeRecord& r) {
  // The formatter writes straight into the target, with the incoming *length as its limit; that
  // value is gone once the length is stored below.
  TextOut out{reinterpret_cast<char*>(target), *length};
  const ErrorCode code = format(datetime_running_settings(), r, out);
  if (code != 0) return fail(length, code);
  // The closing zero byte is not counted in the length, and text that fills the target exactly
  // goes without it.
  if (out.length < out.capacity) target[out.length] = 0;
  *length = static_cast<std::uint32_t>(out.length);
  return 0;
}

std::string_view text_of(std::uint32_t n, const std::uint8_t* p) {
  return {reinterpret_cast<const char*>(p), n};
}

// Seconds since midnight as a time (hundredths 0).
std::optional<DateTimeRecord> time_of_seconds(std::int64_t s) {
  // 86400 is let through and becomes 24:00:00, in step with time_is_valid.
  if (s < 0 || s > 86400) return std::nullopt;
  DateTimeRecord r;
  r.hour = static_cast<std::uint8_t>(s / 3600);
  r.minute = static_cast<std::uint8_t>(s / 60 % 60);
  r.second = static_cast<std::uint8_t>(s % 60);
  return r;
}

// Day number as a date: below 1 out of range, past year 65535 or invalid -10002.
ErrorCode date_of_day_number(std::int64_t n, DateTimeRecord& r) {
  // Codes are only returned from here, not recorded; the callers pass them to fail.
  if (n < 1) return err::kDateTimeOutOfRange;
  const CivilDate c = civil_from_jdn(n + kDayNumberOffset);
  // Has to come before date_from_jdn, which cuts the year to 16 bits: year 65536 would be stored
  // as 0 and could then pass date_is_valid.
  if (c.year > 65535) return err::kInvalidDateTimeLiteral;
  date_from_jdn(r, n + kDayNumberOffset);
  return date_is_valid(r) ? 0 : err::kInvalidDateTimeLiteral;
}

// A float of seconds as a time, rounded to the nearest hundredth without
// carrying into the seconds.
ErrorCode time_of_float(double x, DateTimeRecord& r) {
  const double whole = std::floor(x);
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // before the cast to an integer. The range is the one time_of_seconds accepts, so t below holds
  // a value.
  if (!(whole >= 0 && whole <= 86400)) return err::kDateTimeOutOfRange;
  const auto t = time_of_seconds(static_cast<std::int64_t>(whole));
  // Adding about half a hundredth makes the truncating cast round: 1.238 becomes 1.243 and gives
  // 24 hundredths.
  const double rounded = x + 0.00500000000001;
  r = *t;
  r.hundredths = static_cast<std::uint8_t>((rounded - std::floor(rounded)) * 100);
  // Catches fractions past the end of the day: 86400.5 gives 24:00:00.50, and hour 24 allows no
  // hundredths.
  return time_is_valid(r) ? 0 : err::kDateTimeOutOfRange;
}

double time_float(const DateTimeRecord& t) { return time_seconds(t) + t.hundredths * 0.01; }

}  // namespace

CONVERSION(date_to_text) {
  (void)source_length;
  return to_text(date_format, length, target, date_from_bytes(source));
}
CONVERSION(time_to_text) {
  (void)source_length;
  return to_text(time_format, length, target, time_from_bytes(source));
}
CONVERSION(timestamp_to_text) {
  (void)source_length;
  return to_text(timestamp_format, length, target, timestamp_from_bytes(source));
}

CONVERSION(date_parse) {
  DateTimeRecord r;
  const ErrorCode code = date_parse_text(datetime_running_settings(), text_of(source_length, source), r);
  // A parsed date can still fail here, when put_date finds the target too narrow.
  return code != 0 ? fail(length, code) : put_date(length, target, r);
}
CONVERSION(time_parse) {
  DateTimeRecord r;
  const ErrorCode code = time_parse_text(datetime_running_settings(), text_of(source_length, source), r);
  return code != 0 ? fail(length, code) : put_time(length, target, r);
}
CONVERSION(timestamp_parse) {
  DateTimeRecord r;
  const ErrorCode code =
      timestamp_parse_text(datetime_running_settings(), text_of(source_length, source), r);
  return code != 0 ? fail(length, code) : put_timestamp(length, target, r);
}

CONVERSION(timestamp_to_clock) {
  (void)source_length;
  ErrorCode code;
  const auto seconds = timestamp_clock_seconds(timestamp_from_bytes(source), code);
  // code is set by timestamp_clock_seconds on every path, so it needs no initial value.
  if (!seconds) return fail(length, code);
  return store_int(length, target, *seconds);
}
CONVERSION(time_to_seconds) {
  (void)source_length;
  const DateTimeRecord t = time_from_bytes(source);
  if (!time_is_valid(t)) return fail(length, err::kDateTimeOutOfRange);
  return store_int(length, target, time_seconds(t));
}
CONVERSION(date_to_day_number) {
  (void)source_length;
  const std::int64_t jdn = date_to_jdn(date_from_bytes(source));
  if (jdn == 0) return fail(length, err::kInvalidDateTimeLiteral);
  return store_int(length, target, jdn - kDayNumberOffset);
}

CONVERSION(timestamp_from_clock) {
  const auto n = read_signed(source_length, source);
  if (!n) return fail(length, err::kIllegalConversion);
  ErrorCode code;
  const auto r = timestamp_from_clock_seconds(*n, code);
  // r is empty exactly when timestamp_from_clock_seconds has set an error, so code is nonzero
  // whenever fail receives it.
  return r ? put_timestamp(length, target, *r) : fail(length, code);
}
CONVERSION(time_from_seconds) {
  const auto n = read_signed(source_length, source);
  if (!n) return fail(length, err::kIllegalConversion);
  const auto r = time_of_seconds(*n);
  return r ? put_time(length, target, *r) : fail(length, err::kDateTimeOutOfRange);
}
CONVERSION(date_from_day_number) {
  const auto n = read_signed(source_length, source);
  if (!n) return fail(length, err::kIllegalConversion);
  DateTimeRecord r;
  const ErrorCode code = date_of_day_number(*n, r);
  return code != 0 ? fail(length, code) : put_date(length, target, r);
}

CONVERSION(timestamp_from_unsigned) {
  std::uint8_t wide[4];
  if (!widen_unsigned(source_length, source, wide)) return fail(length, err::kIllegalConversion);
  // From here the value is an ordinary 4-byte SIGNED source, so range checks and error codes are
  // those of the signed routine. The time and date versions below work the same way.
  return timestamp_from_clock(length, scale, target, 4, source_scale, wide);
}
CONVERSION(time_from_unsigned) {
  std::uint8_t wide[4];
  if (!widen_unsigned(source_length, source, wide)) return fail(length, err::kIllegalConversion);
  return time_from_seconds(length, scale, target, 4, source_scale, wide);
}
CONVERSION(date_from_unsigned) {
  std::uint8_t wide[4];
  if (!widen_unsigned(source_length, source, wide)) return fail(length, err::kIllegalConversion);
  return date_from_day_number(length, scale, target, 4, source_scale, wide);
}

CONVERSION(time_to_float) {
  (void)source_length;
  // Tested ahead of the source, so a wrong target width is reported even when the time is invalid
  // too.
  if (*length != 4 && *length != 8) return fail(length, err::kInvalidFloatLiteral);
  const DateTimeRecord t = time_from_bytes(source);
  if (!time_is_valid(t)) return fail(length, err::kDateTimeOutOfRange);
  return store_float(length, target, time_float(t));
}
CONVERSION(date_to_float) {
  (void)source_length;
  if (*length != 4 && *length != 8) return fail(length, err::kInvalidFloatLiteral);
  const std::int64_t jdn = date_to_jdn(date_from_bytes(source));
  if (jdn == 0) return fail(length, err::kInvalidDateTimeLiteral);
  return store_float(length, target, static_cast<double>(jdn - kDayNumberOffset));
}
CONVERSION(timestamp_to_float) {
  (void)source_length;
  if (*length != 4 && *length != 8) return fail(length, err::kInvalidFloatLiteral);
  const DateTimeRecord ts = timestamp_from_bytes(source);
  const std::int64_t jdn = date_to_jdn(ts);
  if (jdn == 0) return fail(length, err::kInvalidDateTimeLiteral);
  if (!time_is_valid(ts)) return fail(length, err::kDateTimeOutOfRange);
  // Whole days count 86400 seconds each on top of the day number: 2 January of year 1 at 01:00
  // gives 2 * 86400 + 3600 = 176400. timestamp_from_float takes this apart again.
  return store_float(length, target,
                     static_cast<double>(jdn - kDayNumberOffset) * 86400.0 + time_float(ts));
}

CONVERSION(time_from_float) {
  const auto x = read_float(source_length, source);
  if (!x) return fail(length, err::kInvalidFloatLiteral);
  DateTimeRecord r;
  const ErrorCode code = time_of_float(*x, r);
  return code != 0 ? fail(length, code) : put_time(length, target, r);
}
CONVERSION(date_from_float) {
  const auto x = read_float(source_length, source);
  if (!x) return fail(length, err::kInvalidFloatLiteral);
  // The fraction of a day is dropped, so 3.9 is day 3.
  const double days = std::floor(*x);
  // The negated form also refuses a NaN.
  if (!(days >= 1)) return fail(length, err::kDateTimeOutOfRange);
  DateTimeRecord r;
  // The bound is tested before the cast because converting a double outside the range of int64 is
  // undefined, and infinity gets this far. A billion days lies far beyond year 65535, so the code
  // is the one date_of_day_number gives for years that are too large.
  const ErrorCode code = days > 1e9 ? err::kInvalidDateTimeLiteral
                              : date_of_day_number(static_cast<std::int64_t>(days), r);
  return code != 0 ? fail(length, code) : put_date(length, target, r);
}
CONVERSION(timestamp_from_float) {
  const auto x = read_float(source_length, source);
  if (!x) return fail(length, err::kInvalidFloatLiteral);
  // Splits the seconds into a day number and a time of day: 176400 gives day 2, and the 3600 left
  // over become 01:00:00.
  const double days = std::floor(*x * (1.0 / 86400));
  if (!(days > 0)) return fail(length, err::kDateTimeOutOfRange);
  DateTimeRecord date;
  ErrorCode code = days > 1e9 ? err::kInvalidDateTimeLiteral
                        : date_of_day_number(static_cast<std::int64_t>(days), date);
  if (code != 0) return fail(length, code);
  DateTimeRecord r;
  code = time_of_float(*x - 86400 * days, r);
  if (code != 0) return fail(length, code);
  // The date is filled in only now because time_of_float assigns the whole record and would wipe
  // fields set earlier.
  r.year = date.year;
  r.month = date.month;
  r.day = date.day;
  return put_timestamp(length, target, r);
}

CONVERSION(date_to_timestamp) {
  (void)source_length;
  // The record goes over unchanged and without a validity check; its time half is whatever
  // date_from_bytes leaves there.
  return put_timestamp(length, target, date_from_bytes(source));
}
CONVERSION(time_to_timestamp) {
  (void)source_length;
  return put_timestamp(length, target, time_from_bytes(source));
}
CONVERSION(timestamp_time_part) {
  (void)source_length;
  return put_time(length, target, timestamp_from_bytes(source));
}
CONVERSION(timestamp_date_part) {
  (void)source_length;
  return put_date(length, target, timestamp_from_bytes(source));
}

namespace {

// Unlike the date and time writers, this one fills a short target with as many bytes as fit. A
// 4-byte image in a 10-byte target is followed by 6 zero bytes; in a 2-byte target 2 bytes are
// kept and kValueTruncated is returned. The length is the full 4 in both cases.
ErrorCode to_image(std::uint32_t* length, std::uint8_t* target, const std::uint8_t* bytes,
                   std::uint32_t n) {
  const std::uint32_t capacity = *length;
  const std::uint32_t copied = std::min(capacity, n);
  std::memcpy(target, bytes, copied);
  std::memset(target + copied, 0, capacity - copied);
  *length = n;
  return set_conversion_code(copied < n ? err::kValueTruncated : 0);
}

// The image's width must be the target's, which must be the type's.
bool image_fits(std::uint32_t* length, std::uint32_t source_length, std::uint32_t width,
                ErrorCode& code) {
  // The target's width is judged first, so when both widths are wrong the caller sees
  // kIllegalTypeInConversion. On success *length already equals the width, which is why the
  // callers leave it alone.
  code = *length != width ? err::kIllegalTypeInConversion
         : source_length != width ? err::kBinarySizeIncorrect
                                  : 0;
  if (code != 0) fail(length, code);
  return code == 0;
}

}  // namespace

CONVERSION(time_to_image) {
  (void)source_length;
  // A time holds no year, so its stored bytes serve as the image unchanged.
  return to_image(length, target, source, kTimeBytes);
}
CONVERSION(date_to_image) {
  (void)source_length;
  std::uint8_t b[kDateBytes];
  // Decoding and encoding again changes only the byte order of the year, from the storage order to
  // big-endian.
  date_to_bytes(date_from_bytes(source), b, YearOrder::big_endian);
  return to_image(length, target, b, kDateBytes);
}
CONVERSION(timestamp_to_image) {
  (void)source_length;
  std::uint8_t b[kTimestampBytes];
  timestamp_to_bytes(timestamp_from_bytes(source), b, YearOrder::big_endian);
  return to_image(length, target, b, kTimestampBytes);
}
CONVERSION(time_from_image) {
  ErrorCode code;
  if (!image_fits(length, source_length, kTimeBytes, code)) return code;
  std::memcpy(target, source, kTimeBytes);
  return 0;
}
CONVERSION(date_from_image) {
  ErrorCode code;
  if (!image_fits(length, source_length, kDateBytes, code)) return code;
  // The reverse of date_to_image: the year is read big-endian and written back in the default
  // storage order.
  date_to_bytes(date_from_bytes(source, YearOrder::big_endian), target);
  return 0;
}
CONVERSION(timestamp_from_image) {
  ErrorCode code;
  if (!image_fits(length, source_length, kTimestampBytes, code)) return code;
  timestamp_to_bytes(timestamp_from_bytes(source, YearOrder::big_endian), target);
  return 0;
}

}  // namespace brenvox
