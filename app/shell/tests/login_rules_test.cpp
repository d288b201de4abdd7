// The login's rules on their own: the version level, the work-area lists,
// the password rules and the reading of the routing tables.
#include "app/shell/login_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/internet_connection.h"

namespace tavrel::shell {
namespace {

// The first differing number decides alone, whichever side is higher: against 3.7.0, a published
// 2.9.9 gives "2" just as 4.7.0 does, and 3.6.12 gives "1" although its revision is larger. Equal
// versions give an empty level, which is distinct from "0" for a differing revision.
TEST(LoginRules, UpdateLevelComesFromTheFirstNumberThatDiffers) {
  struct Case {
    ProgramVersion own, published;
    std::string level;
  };
  const Case cases[] = {
      {{3, 7, 0}, {3, 7, 0}, ""},   {{3, 7, 0}, {4, 7, 0}, "2"}, {{3, 7, 0}, {2, 9, 9}, "2"},
      {{3, 7, 0}, {3, 6, 12}, "1"}, {{3, 7, 0}, {3, 8, 0}, "1"}, {{3, 7, 0}, {3, 7, 1}, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(update_level(c.own, c.published), c.level)
        << version_text(c.own) << " against " << version_text(c.published);
  }
}

// A single trailing dash adds no empty name, but an empty name between two dashes is kept, so
// positions in the split list still follow the text.
TEST(LoginRules, AreaListsHoldWholeNamesOnly) {
  EXPECT_EQ(split_area_list("A-B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(split_area_list("A-B-"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(split_area_list("A--B"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(split_area_list("AREA1"), (std::vector<std::string>{"AREA1"}));
  EXPECT_TRUE(split_area_list("").empty());

  struct Case {
    const char* list;
    const char* area;
    bool held;
  };
  // The comparison is by whole name and exact case: "AREA10-XAREA1" contains the letters AREA1
  // twice, yet holds no such area. An empty area is never held, even for "A--B", whose split has
  // an empty middle entry.
  const Case cases[] = {
      {"A-B", "B", true},
      {"A-B", "A", true},
      {"A-B", "A-B", false},
      {"A-B", "-B", false},
      {"AREA10-XAREA1", "AREA1", false},
      {"AREA1", "area1", false},
      {"A--B", "", false},
      {"", "", false},
      {"CASSA-AREA2-", "AREA2", true},
  };
  for (const Case& c : cases) EXPECT_EQ(area_list_holds(c.list, c.area), c.held) << c.list << " / " << c.area;
}

// A name must start with a letter and go on with letters, digits or underscores, because it is put
// into an "open database" statement without quotes.
TEST(LoginRules, OnlyPlainNamesStandForADatabase) {
  for (const char* good : {"AREA1", "a", "Area_2"}) EXPECT_TRUE(is_plain_database_name(good)) << good;
  for (const char* bad : {"", "1AREA", "AREA 1", "AREA1;", "A-B", "_A", "AREA1\"", "AREA1'"})
    EXPECT_FALSE(is_plain_database_name(bad)) << bad;
}

TEST(LoginRules, PasswordRulesCountLengthDigitsAndDays) {
  struct Case {
    PasswordRules rules;
    const char* password;
    bool meets;
  };
  // The rules read as days of validity, least length, least digits, and 0 switches a rule off. In
  // the last case "abcdef1" has 7 characters for the 6 asked but 1 digit for the 2 asked, so one
  // broken rule is enough to refuse.
  const Case cases[] = {
      {{0, 0, 0}, "a", true},     {{0, 0, 2}, "abc1", false},  {{0, 0, 2}, "ab12", true},
      {{0, 6, 0}, "ab12", false}, {{0, 6, 0}, "abc123", true}, {{0, 6, 2}, "abcdef1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(meets_rules(c.rules, c.password), c.meets) << c.password;

  // Zero days means no expiry, even for a password never changed. Otherwise the last day still
  // counts: with 90 days, 90 passes and 91 is expired.
  EXPECT_FALSE(password_expired({0, 0, 0}, kNeverChangedDays));
  EXPECT_TRUE(password_expired({90, 0, 0}, kNeverChangedDays));
  EXPECT_FALSE(password_expired({90, 0, 0}, 90));
  EXPECT_TRUE(password_expired({90, 0, 0}, 91));
}

// The tables as the kernel lists them, trimmed to the lines that matter.
constexpr const char* kIpv4Heading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
// This line has the all-zero destination and prefix length of a default route, but its device is
// the loopback, so it must not count as a way out.
constexpr const char* kIpv6LoopbackReject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";

TEST(InternetConnection, ADefaultRouteThatIsUpAndLeavesTheMachineCounts) {
  struct Case {
    std::string ipv4, ipv6;
    bool connected;
  };
  // In the IPv4 rows the flags field tells the cases apart: 0003 is up with a gateway, 0002 has
  // the gateway without the up bit. Either table is enough by itself, as the IPv6 route on eth0
  // shows beside an IPv4 table that has only its heading.
  const Case cases[] = {
      {std::string(kIpv4Heading) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", true},
      // Only the local network: no way out.
      {std::string(kIpv4Heading) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", kIpv6LoopbackReject,
       false},
      // A default route that is down.
      {std::string(kIpv4Heading) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
      {kIpv4Heading,
       "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
       "00000400 00000004 00000000 00000003     eth0\n",
       true},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_default_route(c.ipv4, c.ipv6), c.connected) << c.ipv4 << c.ipv6;
}

// With the check switched off the answer is true whatever routes the test machine has, so this
// test does not depend on its network.
TEST(InternetConnection, ASiteThatDoesNotAskCountsAsConnected) {
  ProgramSite site;
  site.check_internet = false;
  EXPECT_TRUE(IsInternetConnected(site));
}

}  // namespace
}  // namespace tavrel::shell
