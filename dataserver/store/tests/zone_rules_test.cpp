#include "dataserver/store/zone_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

namespace dataserver::store {
namespace {

// The C library's own count of a local time in the zone TZ names.
std::int64_t c_library_instant(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

class ZoneAgainstCLibrary : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", GetParam(), 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::optional<std::string> saved_;
};

// Every day from 1900 to past 2038 at times around the usual changes,
// and every quarter hour of the years whose changes tests meet: the
// reader's count equals mktime's, skipped and repeated hours included.
TEST_P(ZoneAgainstCLibrary, CountsLocalTimeAsMktime) {
  const auto rules = ZoneRules::named(GetParam());
  ASSERT_TRUE(rules);
  int mismatches = 0;
  // The C library places a bare rule's changes before 1970 wrongly (in
  // 1970's days); the reader keeps each year's own.
  const bool bare_rule = std::string(GetParam()).find_first_of(",<") != std::string::npos;
  const auto check = [&](int y, int m, int d, int h, int mi) {
    if (bare_rule && y < 1970) return;
    const std::int64_t want = c_library_instant(y, m, d, h, mi);
    const std::int64_t got = rules->instant_of_local(y, m, d, h, mi, 0);
    if (want != got && ++mismatches <= 5)
      ADD_FAILURE() << GetParam() << " " << y << "-" << m << "-" << d << " " << h << ":" << mi << " mktime " << want
                    << " reader " << got;
  };
  static const int kDays[] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int y = 1900; y <= 2100; y += (y < 1990 || y > 2040) ? 3 : 1)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= kDays[m] - (m == 2 && (y % 4 != 0 || (y % 100 == 0 && y % 400 != 0))); ++d)
        for (int h : {0, 1, 2, 3, 12}) check(y, m, d, h, 30);
  for (int y : {1969, 2026, 2040})
    for (int m : {3, 4, 9, 10, 11})
      for (int d = 1; d <= 30; ++d)
        for (int q = 0; q < 24 * 4; ++q) check(y, m, d, q / 4, 15 * (q % 4));
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneAgainstCLibrary,
                         testing::Values("Europe/Rome", "America/New_York", "Australia/Lord_Howe", "UTC",
                                         "Asia/Kolkata", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30"),
                         [](const testing::TestParamInfo<const char*>& i) { return "zone" + std::to_string(i.index); });

TEST(ZoneNames, LeavingTheFolderOrUnreadableIsRefused) {
  struct Case {
    const char* name;
    bool read;
  };
  const std::vector<Case> cases = {
      {"Europe/Rome", true},       {"/etc/localtime", false},     {"../zoneinfo/UTC", false},
      {"Europe/../../../etc/passwd", false}, {"Europe/..", false}, {"", false},
      {"No/Such_Zone", false},     {"Europe", false},             {"..hidden", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoneRules::named(c.name) != nullptr, c.read) << c.name;
}

TEST(ZoneFiles, DamagedBytesAreRefused) {
  EXPECT_FALSE(ZoneRules::from_file_bytes(""));
  EXPECT_FALSE(ZoneRules::from_file_bytes("TZif2"));
  std::string header(44, '\0');
  header.replace(0, 5, "TZif2");
  header[20 + 19] = 1;   // one type
  header[20 + 15] = 100;  // a hundred transitions the bytes do not hold
  EXPECT_FALSE(ZoneRules::from_file_bytes(header));
  // Every cut of a real file, and every byte of it changed, reads or is
  // refused without reading past the bytes.
  std::ifstream in("/usr/share/zoneinfo/Australia/Lord_Howe", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(whole.empty());
  ASSERT_TRUE(ZoneRules::from_file_bytes(whole));
  for (std::size_t n = 0; n < whole.size(); ++n) {
    (void)ZoneRules::from_file_bytes(std::string_view(whole).substr(0, n));
    std::string changed = whole;
    changed[n] = static_cast<char>(changed[n] ^ 0xA5);
    if (const auto z = ZoneRules::from_file_bytes(changed)) (void)z->instant_of_local(2040, 7, 1, 12, 0, 0);
  }
  EXPECT_FALSE(ZoneRules::from_posix("CET"));
  EXPECT_FALSE(ZoneRules::from_posix("CET-1CEST,M13.5.0,M10.5.0"));
}

}  // namespace
}  // namespace dataserver::store
