// Printed cursors expire: a cursor value printed by a program becomes an
// API cursor that the next program start frees once its 120 seconds have
// passed, unless it was fetched from. The clock is the test's own.
#include <brenvox/xcl.h>

#include <cstdint>

#include "engine/api/cl/tests/api_fixture.h"
#include "engine/cursors/api_cursors.h"

namespace {

constexpr uint16_t kDalCursor = 16;
std::uint32_t g_now = 1000;
std::uint32_t test_clock() { return g_now; }

class XclExpiry : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    brenvox::xcl_set_clock(test_clock);
    h_ = open_session();
  }
  void TearDown() override {
    ApiTest::TearDown();
    brenvox::xcl_set_clock(nullptr);
  }
  XclCursorId printed_cursor() {
    XclCursorId id = 0;
    uint16_t type = 64, length = sizeof id, scale = 0, flags = 0;
    EXPECT_EQ(CLGetItem(h_, -1, &type, &length, &scale, &flags, &id), 0);
    EXPECT_EQ(type, kDalCursor);
    return id;
  }
  bool alive(XclCursorId id) {
    XclCursorDescription d{};
    return XCLCursorInfo(h_, id, &d) == 0;
  }
  CLHandle h_ = 0;
};

TEST_F(XclExpiry, UnfetchedPrintedCursorsExpireAtTheNextProgram) {
  exec(h_, "varduneCtl 15 = 1; select 7 n, 'x' t into c; print c; print c;");
  const XclCursorId kept = printed_cursor();
  const XclCursorId left = printed_cursor();
  ASSERT_NE(kept, left);
  ASSERT_EQ(next_text(h_), "<-2>");
  int32_t n = 0, rows = 1;
  ASSERT_EQ(XCLBindColumn(h_, kept, 1, nullptr, &n, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(XCLFetchRow(h_, kept, &rows, XCL_NEXT, nullptr, XCL_NO_LIMIT), 0);
  EXPECT_EQ(n, 7);

  g_now += brenvox::kPrintedCursorLifeMs - 1;
  exec(h_, "print 1;");
  ASSERT_EQ(next_text(h_), "1");
  EXPECT_TRUE(alive(left)) << "not yet expired";

  g_now += 1;
  exec(h_, "print 2;");
  ASSERT_EQ(next_text(h_), "2");
  EXPECT_FALSE(alive(left));
  EXPECT_TRUE(alive(kept)) << "a cursor fetched from does not expire";
}

}  // namespace
