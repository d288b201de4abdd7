/*
 * Checks the conversions of the xDB exports against recording workers, with no engine behind them.
 * Each test presets the outputs and the result, calls an export, and compares the logged call with
 * what the caller got back. The log shows the arguments after conversion, the return value shows
 * the result after mapping, and the busy flag shows whether a call gave it back. Handles are
 * mostly 1 << 16, which the log prints as 65536.
 */
#include <gtest/gtest.h>

#include <string>

#include "brenvox/xdb.h"
#include "engine/api/xdb/tests/fake_client.h"
#include "engine/base/error_codes.h"
#include "engine/session/session.h"

namespace brenvox {
namespace {

using testing::fake;

std::string pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class XdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake is global, so a fresh one clears the log and presets left by the test before.
    fake = testing::FakeClient();
    // 7 includes the bit of value 2, which the idle call needs.
    engine().library_options = 7;
  }
};

// Column a holds the codes of map A, column b those of map B. A worker's 1 shows why there are
// two: it is a missing session (-806) in one and a null item (-800) in the other. The rows -11 and
// 2 stand for results outside the maps.
TEST_F(XdbTest, WorkerResultsMapToTheFamilysCodes) {
  struct Row {
    std::int16_t worker, a, b;
  } rows[] = {
      {0, 0, -801},    {1, -806, -800},  {-1, -802, -802}, {-2, 0, 0},
      {-3, -803, -803}, {-4, -802, -802}, {-5, -804, -804}, {-6, -805, -805},
      {-7, -806, -806}, {-8, -807, -806}, {-9, -802, -802}, {-10, -802, -802},
      {-11, -802, -802}, {2, -802, -802},
  };
  for (const Row& r : rows) {
    fake.result = r.worker;
    EXPECT_EQ(xDBSend(1 << 16, "PRINT 1;", -1), r.a) << r.worker;
    EXPECT_EQ(xDBExec(1 << 16), r.a) << r.worker;
    EXPECT_EQ(xDBState(1 << 16), r.b) << r.worker;
    std::uint32_t code = 0;
    EXPECT_EQ(xDBGetItem(1 << 16, 0, &code, nullptr, nullptr, nullptr, nullptr), r.b) << r.worker;
  }
  // The flag is clear again after failures as well as successes.
  EXPECT_FALSE(fake.busy);
}

TEST_F(XdbTest, InitCopiesReadOnlyStringsAndLeavesThemIntact) {
  // String literals live in read-only memory: rewriting them would crash.
  static const unsigned char host[] = "\x04" "host";
  static const unsigned char same[] = "\x05" "scott";
  static const unsigned char empty[] = "\x00";
  std::int32_t handle = 7;
  EXPECT_EQ(xDBInit(&handle, 0, host, same, same, empty), 0);
  EXPECT_EQ(fake.last(), "init('host','scott','scott','')");
  // The fake gives session 3, and the caller's 7 stays in the low half.
  EXPECT_EQ(handle, (3 << 16) | 7);
  EXPECT_EQ(pascal(same), "scott");

  // The longest string a length byte allows, filling the array with no terminator; the copy must
  // add its own.
  unsigned char full[256];
  full[0] = 255;
  for (int i = 1; i < 256; ++i) full[i] = 'a';
  EXPECT_EQ(xDBInit(&handle, 0, nullptr, full, nullptr, nullptr), 0);
  EXPECT_EQ(fake.last(), "init(null,'" + std::string(255, 'a') + "',null,null)");
}

TEST_F(XdbTest, TypeCodesInAndOut) {
  constexpr std::uint32_t vcha = XDB_TYPE_CODE('v', 'c', 'h', 'a');
  struct Row {
    std::uint32_t code;
    std::uint16_t number;
  } sent[] = {
      {XDB_TYPE_CODE('n', 'o', 'n', 'e'), 0},   {XDB_TYPE_CODE('b', 'o', 'o', 'l'), 1},
      {XDB_TYPE_CODE('T', 'E', 'X', 'T'), 9},   {XDB_TYPE_CODE('d', 'e', 'c', 'i'), 10},
      {vcha, 12},                               {XDB_TYPE_CODE('u', 'n', 'i', 'c'), 27},
      {XDB_TYPE_CODE('d', 'i', 's', 'c'), 65535}, {0, 64},
      {XDB_TYPE_CODE('t', 'e', 'x', 't'), 64},
  };
  // The lookup is exact: 'TEXT' is type 9, while 'text' is outside the table and becomes 64, any
  // type.
  for (const Row& r : sent) {
    xDBSendItem(1 << 16, r.code, 3, 0, 0, "abc");
    EXPECT_EQ(fake.last(), "send_item(65536," + std::to_string(r.number) + ",3,0,0,'abc')");
  }

  // Code 0 on a VARCHAR item: delivered, and its code written back.
  fake.item_type = 12;
  std::uint32_t code = 0;
  std::int16_t length = 10, scale = 0, flags = 0;
  char buffer[10];
  EXPECT_EQ(xDBGetItem(1 << 16, 5, &code, &length, &scale, &flags, buffer), XDB_ITEM);
  EXPECT_EQ(fake.last(), "get_item(65536,5,64)");
  EXPECT_EQ(code, vcha);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(flags, 1);
  // The fake writes no terminator, so the length is given here.
  EXPECT_EQ(std::string(buffer, 5), "hello");

  // "none" describes, "disc" skips; a type that stayed "any" comes back as 0.
  code = XDB_TYPE_CODE('n', 'o', 'n', 'e');
  xDBGetItem(1 << 16, 0, &code, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(fake.last(), "get_item(65536,0,0)");
  code = XDB_TYPE_CODE('d', 'i', 's', 'c');
  // The fake now leaves the type alone, so what comes back is the number that was sent in,
  // converted again.
  fake.touch_type = false;
  xDBGetItem(1 << 16, 0, &code, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(fake.last(), "get_item(65536,0,65535)");
  // An unknown code goes in as 64, and 64 comes back as 0, even though the call reports no item.
  code = XDB_TYPE_CODE('?', '?', '?', '?');
  fake.result = -5;
  EXPECT_EQ(xDBGetItem(1 << 16, 0, &code, nullptr, nullptr, nullptr, nullptr), XDB_NO_ITEM);
  EXPECT_EQ(code, 0u);
}

TEST_F(XdbTest, ConnInfoConvertsTextsOnlyOnSuccess) {
  fake.texts[0] = "server1";
  fake.texts[1] = "scott";
  fake.state = -6;
  unsigned char host[256] = {9, 'x'}, user[256], third[256], fourth[256];
  // 0x10009 is 65545, the last number in the logged call.
  std::int32_t word = 0x10009;
  std::uint32_t version = 0, tick = 0;
  std::int16_t state = 99;
  EXPECT_EQ(xDBGetConnInfo(1 << 16, 2, &word, &version, 0, host, user, third, fourth, &tick, &state), 0);
  EXPECT_EQ(fake.last(), "con_info(65536,2,65545)");
  EXPECT_EQ(pascal(host), "server1");
  EXPECT_EQ(pascal(user), "scott");
  EXPECT_EQ(third[0], 0);
  EXPECT_EQ(version, 13603u);
  EXPECT_EQ(tick, 4242u);
  EXPECT_EQ(state, -6);

  // Markers that a conversion would replace, the first with 7, the length of "server1".
  host[0] = 9;
  state = 99;
  for (std::int16_t worker : {1, -8}) {
    fake.result = worker;
    EXPECT_EQ(xDBGetConnInfo(1 << 16, 40, &word, &version, 0, host, user, third, fourth, &tick, &state),
              worker == 1 ? XDB_NO_SESSION : XDB_BEYOND_SESSIONS);
    EXPECT_EQ(host[0], 9);
    EXPECT_EQ(state, 99);
  }
}

TEST_F(XdbTest, GetErrTextsBecomeLengthPrefixed) {
  fake.code = -12217;
  fake.second_code = 3;
  fake.texts[0] = "arg";
  // 255 characters fill the 256-byte target exactly, together with the length byte.
  fake.texts[2] = std::string(255, 'm');
  std::int32_t code = 0, second = 0;
  // The 7 makes sure that the zero length of an empty text is really written.
  unsigned char text1[256], text2[256] = {7}, message[256];
  EXPECT_EQ(xDBGetErr(1 << 16, &code, &second, text1, text2, message), 0);
  EXPECT_EQ(code, err::kNoProgram);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(pascal(text1), "arg");
  EXPECT_EQ(text2[0], 0);
  EXPECT_EQ(pascal(message), std::string(255, 'm'));
}

TEST_F(XdbTest, CallsWithoutConversion) {
  std::int16_t number = 0;
  fake.reentry = true;  // neither takes the busy flag
  EXPECT_EQ(xDBGetSessionNum((5u << 16) | 3, &number), 0);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(xInitDBPack(), 0);
  EXPECT_TRUE(fake.calls.empty());
  // The calls below do take the flag and would be refused otherwise.
  fake.reentry = false;

  EXPECT_EQ(xDBEnd(1 << 16), 0);
  EXPECT_EQ(xDBBreak(1 << 16, 1), 0);
  EXPECT_EQ(xDBUnGetItem(1 << 16), 0);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"end(65536)", "break(65536,1)", "unget_item(65536)"}));
}

// The refusal comes before the worker, so nothing is logged.
TEST_F(XdbTest, ReentryFailsAtOnce) {
  fake.reentry = true;
  EXPECT_EQ(xDBSend(1 << 16, "x", 1), XDB_ERROR);
  EXPECT_EQ(xDBState(1 << 16), XDB_ERROR);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(XdbTest, IdleRunsOnlyWhenFreeAndAllowed) {
  fake.busy = true;  // another call is inside the library
  xDBIdle();
  EXPECT_TRUE(fake.calls.empty());
  // A call that did not get the flag must not release it for the holder.
  EXPECT_TRUE(fake.busy);

  fake.busy = false;
  // 5 is binary 101, so the bit of value 2 is missing although others are set.
  engine().library_options = 5;  // bit 1 clear
  xDBIdle();
  EXPECT_TRUE(fake.calls.empty());

  engine().library_options = 2;
  xDBIdle();
  EXPECT_EQ(fake.calls, std::vector<std::string>{"idle()"});
  EXPECT_FALSE(fake.busy);
}

}  // namespace
}  // namespace brenvox
