// The one clock of the system: a monotonic millisecond tick and the local
// wall time. Tests can fix "now" so that results that depend on the current
// date (two-digit years, log stamps) are repeatable.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace brenvox {

// The engine clock's date and time, down to hundredths of a second.
struct DateTimeRecord {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t hundredths = 0;
  friend bool operator==(const DateTimeRecord&, const DateTimeRecord&) = default;
};

// Monotonic milliseconds, cut to 32 bits: the count wraps after ~49.7 days,
// so ticks are only ever compared through tick_diff / tick_reached.
std::uint32_t clock_tick();
// The same tick as of the kernel's last timer interrupt: several times
// cheaper than clock_tick, for checks made after every interpreted
// statement. It never runs ahead of clock_tick; it lags it by its
// resolution, clock_coarse_lag() milliseconds (more only while the kernel's
// timer interrupts are held up; 0 where only the precise clock exists).
std::uint32_t clock_tick_coarse();
std::uint32_t clock_coarse_lag();

// later - earlier as a signed distance; right across a wrap as long as the
// two ticks are less than ~24.8 days apart.
inline std::int32_t tick_diff(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier);
}
inline bool tick_reached(std::uint32_t now, std::uint32_t deadline) {
  return tick_diff(now, deadline) >= 0;
}

// Wall time in milliseconds since the system's epoch (the fixed now when set).
std::int64_t clock_wall_ms();
inline std::int64_t clock_wall_seconds() {
  const std::int64_t ms = clock_wall_ms();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// The current local date and time.
DateTimeRecord clock_ms();
// The local date and time at which the monotonic clock showed tick.
DateTimeRecord tick_to_datetime(std::uint32_t tick);

// Local-time conversions of the C library (time zone from TZ).
std::optional<std::tm> clock_local_fields(std::int64_t seconds);
// Seconds for broken-down local fields; nullopt when the C library cannot
// represent the moment. Daylight saving is left to the library.
std::optional<std::int64_t> clock_from_local_fields(std::tm fields);

// Test hook: from now on the wall clock reads epoch_ms (which then advances
// with the monotonic tick only when advancing is set). clock_release_now
// returns to the real clock.
void clock_fix_now(std::int64_t epoch_ms, bool advancing = false);
void clock_release_now();

}  // namespace brenvox
