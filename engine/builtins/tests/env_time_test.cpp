/*
 * Checks the built-ins for environment items, the current time and session services, calling them
 * by name through the fixture and comparing results or raised codes.
 */
#include "engine/builtins/tests/builtin_fixture.h"

#include "engine/datetime/storage.h"
#include "engine/envstore/env_store.h"
#include "platform/clock/clock.h"

namespace brenvox {
namespace {

using EnvTime = testing::BuiltinTest;

TEST_F(EnvTime, ItemsOfTheLocalGlobalAndNamedStores) {
  ASSERT_GE(error_code_of(open_local()), 0);
  ASSERT_GE(error_code_of(genv_open(true, std::malloc, std::free)), 0);
  // The upper-case name still finds the loaded local store, and an item not yet written reads as
  // NULL.
  EXPECT_EQ(text_of("$getenv", {S("CLIENT.ENV"), I(500)}), "<null>");
  call("$putenv", {S("client.env"), I(500), S("   value one")});
  ASSERT_EQ(raised(), 0);
  EXPECT_EQ(text_of("$getenv", {S("client.env"), I(500)}), "value one");
  call("$putenv", {S("global.env"), I(501), S("g")});
  EXPECT_EQ(text_of("$getenv", {S("global.env"), I(501)}), "g");
  EXPECT_EQ(text_of("$getenv", {S("client.env"), I(501)}), "<null>");

  // Another store file is opened for each access (it must exist).
  env_stores_reset();
  // Still "g" with no store loaded: the earlier $putenv reached the file itself.
  EXPECT_EQ(text_of("$getenv", {S("global.env"), I(501)}), "g");
  EXPECT_EQ(text_of("$getenv", {S("other.env"), I(1)}), "error -12794");
  EXPECT_EQ(text_of("$getenv", {S("global.env")}), "error -10018");
  EXPECT_EQ(text_of("$putenv", {S("global.env"), I(1)}), "error -10018");
}

TEST_F(EnvTime, NowReadsTheFixedClock) {
  std::tm fields{};
  fields.tm_year = 2024 - 1900;
  fields.tm_mon = 1;
  fields.tm_mday = 29;
  fields.tm_hour = 23;
  fields.tm_min = 59;
  fields.tm_sec = 58;
  fields.tm_isdst = -1;
  // mktime takes the fields as local time. The added 250 milliseconds come back as 25 in the
  // record's last field, which counts hundredths.
  clock_fix_now(static_cast<std::int64_t>(std::mktime(&fields)) * 1000 + 250);
  ValueRecord* v = call("$now", {});
  // Released before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the clock fixed.
  clock_release_now();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->storage(), SC_TIMESTAMP);
  EXPECT_EQ(timestamp_from_bytes(v->data()), (DateTimeRecord{2024, 2, 29, 23, 59, 58, 25}));
  EXPECT_EQ(text_of("$now", {I(1)}), "error -10018");
}

TEST_F(EnvTime, SessionServices) {
  EXPECT_EQ(value_get_integer(call("$exists", {S("known")})), 1);
  EXPECT_EQ(value_get_integer(call("$exists", {S("unknown")})), 0);
  EXPECT_EQ(call("$yield", {}), nullptr);
  // $yield reaches the host's request_stop exactly once.
  EXPECT_EQ(stops_, 1);
  EXPECT_EQ(text_of("$exists", {}), "error -10018");
}

}  // namespace
}  // namespace brenvox
