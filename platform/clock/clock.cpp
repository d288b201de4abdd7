/*
 * Reads the system's clocks and converts between ticks, wall time and local date fields. Wall time
 * passes through clock_wall_ms, which returns either the real clock or the fixed now, so the date
 * functions built on it follow a fixed now too. The ticks are always real. The fixed now lives in
 * atomics shared by the whole process.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <ctime>

namespace brenvox {
namespace {

// The fixed now: wall milliseconds and the tick at which it was set.
std::atomic<bool> fixed{false};
std::atomic<bool> fixed_advancing{false};
std::atomic<std::int64_t> fixed_ms{0};
std::atomic<std::uint32_t> fixed_tick{0};

std::int64_t read_ms(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Rounds down for negative values as well, for a positive b: floor_div(-1, 1000) is -1, where
// plain division gives 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

DateTimeRecord breakdown(std::int64_t epoch_ms) {
  const std::int64_t seconds = floor_div(epoch_ms, 1000);
  // Never negative, thanks to the rounding down: -1 ms becomes second -1 and 999 ms, hence 99
  // hundredths. If the local fields cannot be had, the record stays all zeros.
  const std::int64_t millis = epoch_ms - seconds * 1000;
  DateTimeRecord r;
  if (auto tm = clock_local_fields(seconds)) {
    r.year = static_cast<std::uint16_t>(tm->tm_year + 1900);
    r.month = static_cast<std::uint8_t>(tm->tm_mon + 1);
    r.day = static_cast<std::uint8_t>(tm->tm_mday);
    r.hour = static_cast<std::uint8_t>(tm->tm_hour);
    r.minute = static_cast<std::uint8_t>(tm->tm_min);
    r.second = static_cast<std::uint8_t>(tm->tm_sec);
    r.hundredths = static_cast<std::uint8_t>(millis / 10);
  }
  return r;
}

// The coarse clock and its resolution, probed once; the precise clock (no
// lag) where the kernel has no coarse one.
struct CoarseClock {
  clockid_t id;
  std::uint32_t lag_ms;
};
const CoarseClock coarse_clock = [] {
  timespec res{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0) return CoarseClock{CLOCK_MONOTONIC, 0};
  // Both readings are cut to whole milliseconds: round the resolution up.
  const std::int64_t ns = static_cast<std::int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec;
  // A resolution of 3333334 ns gives a lag of 4 ms, not 3.
  return CoarseClock{CLOCK_MONOTONIC_COARSE, static_cast<std::uint32_t>((ns + 999999) / 1000000)};
}();

}  // namespace

std::uint32_t clock_tick() {
  return static_cast<std::uint32_t>(read_ms(CLOCK_MONOTONIC));
}

std::uint32_t clock_tick_coarse() {
  return static_cast<std::uint32_t>(read_ms(coarse_clock.id));
}

std::uint32_t clock_coarse_lag() { return coarse_clock.lag_ms; }

std::int64_t clock_wall_ms() {
  if (!fixed.load()) return read_ms(CLOCK_REALTIME);
  std::int64_t ms = fixed_ms.load();
  // The signed distance keeps the advance right across a wrap of the tick, up to about 24.8 days
  // after the fix.
  if (fixed_advancing.load()) ms += tick_diff(clock_tick(), fixed_tick.load());
  return ms;
}

DateTimeRecord clock_ms() { return breakdown(clock_wall_ms()); }

DateTimeRecord tick_to_datetime(std::uint32_t tick) {
  // Shifts the wall time by the tick's distance from now: tick 5000 read at tick 7000 gives the
  // time two seconds ago.
  return breakdown(clock_wall_ms() + tick_diff(tick, clock_tick()));
}

std::optional<std::tm> clock_local_fields(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
  if (localtime_r(&t, &out) == nullptr) return std::nullopt;
  return out;
}

// Takes a copy because mktime rewrites the fields. It also normalises them, so 32 January is
// accepted as 1 February.
std::optional<std::int64_t> clock_from_local_fields(std::tm fields) {
  fields.tm_isdst = -1;
  fields.tm_wday = -1;  // mktime sets it on success; -1 and a result of -1 mean failure
  const std::time_t t = std::mktime(&fields);
  // -1 is also a valid moment, the second before the epoch. In UTC that is a Wednesday, so tm_wday
  // becomes 3 and the result is accepted.
  if (t == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

void clock_fix_now(std::int64_t epoch_ms, bool advancing) {
  fixed_ms.store(epoch_ms);
  fixed_tick.store(clock_tick());
  fixed_advancing.store(advancing);
  // Stored last, so that a reader of a clock not fixed before sees the flag only once the other
  // three values are in place.
  fixed.store(true);
}

void clock_release_now() { fixed.store(false); }

}  // namespace brenvox
