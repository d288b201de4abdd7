#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace brenvox {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override { clock_release_now(); }
};

TEST_F(ClockTest, TickDistanceSurvivesWrap) {
  EXPECT_EQ(tick_diff(5u, 0xFFFFFFFBu), 10);
  EXPECT_EQ(tick_diff(0xFFFFFFFBu, 5u), -10);
  EXPECT_TRUE(tick_reached(3u, 0xFFFFFFF0u));
  EXPECT_FALSE(tick_reached(0xFFFFFFF0u, 3u));
  EXPECT_TRUE(tick_reached(100u, 100u));
}

TEST_F(ClockTest, TickIsMonotonic) {
  const std::uint32_t a = clock_tick();
  const std::uint32_t b = clock_tick();
  EXPECT_GE(tick_diff(b, a), 0);
}

// The interpreter ends a slice on the coarse tick: it must never run ahead
// of the tick (its lag behind it depends on the kernel's timer interrupts,
// normally within clock_coarse_lag()).
TEST_F(ClockTest, CoarseTickNeverLeadsTheTick) {
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t coarse = clock_tick_coarse();
    const std::uint32_t fine = clock_tick();
    ASSERT_GE(tick_diff(fine, coarse), 0);
  }
}

TEST_F(ClockTest, FixedNowIsWhatTheClockReads) {
  // 2026-03-05 13:07:09.450 UTC
  clock_fix_now(1772716029450);
  const DateTimeRecord want{2026, 3, 5, 13, 7, 9, 45};
  EXPECT_EQ(clock_ms(), want);
  EXPECT_EQ(clock_wall_seconds(), 1772716029);
  // A tick one and a half seconds earlier maps to that moment.
  const DateTimeRecord before = tick_to_datetime(clock_tick() - 1500);
  EXPECT_EQ(before.second, 7);
  EXPECT_EQ(before.hundredths, 95);
}

TEST_F(ClockTest, WallTimeIsLocalTime) {
  setenv("TZ", "Europe/Rome", 1);
  tzset();
  clock_fix_now(1772716029450);  // 14:07 in Rome, winter time
  EXPECT_EQ(clock_ms().hour, 14);
  clock_fix_now(1783343229000);  // 2026-07-06 13:07:09 UTC: summer time
  EXPECT_EQ(clock_ms().hour, 15);
}

TEST_F(ClockTest, NegativeEpochBreaksDownBackwards) {
  clock_fix_now(-10);  // 1969-12-31 23:59:59.99
  const DateTimeRecord want{1969, 12, 31, 23, 59, 59, 99};
  EXPECT_EQ(clock_ms(), want);
}

TEST_F(ClockTest, LocalFieldsRoundTrip) {
  std::tm fields{};
  fields.tm_year = 124;
  fields.tm_mon = 1;
  fields.tm_mday = 29;
  fields.tm_hour = 12;
  const auto seconds = clock_from_local_fields(fields);
  ASSERT_TRUE(seconds.has_value());
  EXPECT_EQ(*seconds, 1709208000);
  const auto back = clock_local_fields(*seconds);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->tm_mday, 29);
  // The one second before the epoch is a real moment, not a failure.
  fields = std::tm{};
  fields.tm_year = 69;
  fields.tm_mon = 11;
  fields.tm_mday = 31;
  fields.tm_hour = 23;
  fields.tm_min = 59;
  fields.tm_sec = 59;
  EXPECT_EQ(clock_from_local_fields(fields), std::optional<std::int64_t>(-1));
}

TEST_F(ClockTest, RealClockAdvances) {
  const std::int64_t a = clock_wall_ms();
  EXPECT_GT(a, 1700000000000);
  clock_fix_now(1000, /*advancing=*/true);
  EXPECT_GE(clock_wall_ms(), 1000);
}

}  // namespace
}  // namespace brenvox
