// Rows replies into cursors end to end through the exported client API:
// the dataserver's test verb sends blocks of rows with real bytes (reply_test
// ('block', cursor, variant)), well-formed ones that programs read with
// FETCH, FOR EACH, PRINTALL and the cursor built-ins, pages of an open
// statement fetched on demand, and malformed ones that must be refused.
// Every case runs against "dataserver serve" over loopback TCP and against
// the in-process dataserver.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"

namespace {

// Codes the cases expect.
constexpr int kReplyKindRows = 4;

using dataserver::testing::Transport;

class CursorExchangeTest : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folders_.serve(GetParam(), true)) << "the server did not start";
    ASSERT_EQ(CLInit(&h_, "Acqua", "op1", "pw1", ""), 0);
  }
  void TearDown() override {
    if (h_) CLEnd(h_);
  }

  // Runs a program to its end: its output items joined by "|", or "error".
  std::string run(const std::string& text) {
    EXPECT_EQ(CLSend(h_, text.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h_), 0);
    std::string out;
    for (;;) {
      char buffer[256];
      uint16_t type = 64, length = 200, scale = 0, flags = 0;
      const int16_t r = CLGetItem(h_, -1, &type, &length, &scale, &flags, buffer);
      if (r == CL_ERROR) return "error";
      if (r != 0) return out;
      if (!out.empty()) out += "|";
      out += std::string(buffer, length);
    }
  }

  std::pair<int, int> error_codes() {
    int32_t code = 0, code2 = 0;
    char t1[64] = {}, t2[64] = {}, msg[256] = {};
    CLGetErr(h_, &code, &code2, t1, t2, msg);
    return {code, code2};
  }

  dataserver::testing::ClientFolders folders_;
  CLHandle h_ = 0;
};

TEST_P(CursorExchangeTest, ProgramsReadTheRowsThatArrive) {
  struct Case {
    const char* program;
    const char* output;
  } cases[] = {
      {"execute reply_test('block', 'c', 'rows'); print $rows(c), $cols(c), $colcnt;"
       "for each c { print c->n; }",
       "3|1|1|1|2|3"},
      // An unnamed description fills the current cursor.
      {"execute reply_test('block', '', 'compressed'); printall;", "1|2|3"},
      {"execute reply_test('block', 'c', 'compressed'); fetch next of c; fetch of c; print c->n, c->1;", "2|2"},
      // The rest of an open statement comes page by page.
      {"execute reply_test('block', 'p', 'pages'); print $rows(p);"
       "for each p { print p->n; } print $rows(p);",
       "$NULL|1|2|3|4|4"},
      {"execute reply_test('block', 'p', 'pages'); printall p;", "1|2|3|4"},
      {"execute reply_test('block', 'e', 'empty'); print $rows(e); fetch next of e; print $sqlcode;", "0|100"},
      // A program that stops on an error ends its cursors' open statements.
      {"execute reply_test('block', 'g', 'open'); error -1;", "error"},
      {"fetch next of g; fetch next of g; fetch next of g; print $sqlcode, $rows(g);", "100|2"},
      // A closed connection leaves its cursors with what they hold.
      {"execute reply_test('block', 'o', 'open'); fetch next of o; fetch next of o; print o->n;"
       "close dbms; fetch next of o; print $sqlcode, $rows(o);",
       "2|100|2"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.program), c.output) << c.program;
}

// A cursor the server made reads forward only.
TEST_P(CursorExchangeTest, ForwardOnlyCursorsRefuseOtherMotions) {
  EXPECT_EQ(run("execute reply_test('block', 'c', 'rows'); fetch next of c; fetch previous of c;"), "error");
  EXPECT_EQ(error_codes().first, brenvox::err::kMotionNotSupported);
}

TEST_P(CursorExchangeTest, MalformedBlocksAreRefused) {
  struct Case {
    const char* variant;
    int code;
    int code2;
  } cases[] = {
      {"overrun", brenvox::err::kPageMismatch, kReplyKindRows},
      {"outside", brenvox::err::kPageMismatch, kReplyKindRows},
      {"length", brenvox::err::kPageMismatch, kReplyKindRows},
      {"hidden", brenvox::err::kPageMismatch, kReplyKindRows},
      {"page2", brenvox::err::kNeedDescription, kReplyKindRows},  // a page for no cursor
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("execute reply_test('block', 'x', '") + c.variant + "');"), "error") << c.variant;
    EXPECT_EQ(error_codes(), std::make_pair(c.code, c.code2)) << c.variant;
    // The refused block left no cursor behind.
    EXPECT_EQ(run("print $rows(x);"), "error") << c.variant;
    EXPECT_EQ(run("print 'usable';"), "usable") << c.variant;
  }
  // A row that does not decode is refused when it is read.
  EXPECT_EQ(run("execute reply_test('block', 'x', 'corrupt'); fetch next of x; print x->n;"), "error");
  EXPECT_EQ(error_codes().first, brenvox::err::kRowSizeExceeded);
}

// The server answers the page of the open statement with a block that
// does not fit the cursor. With the error masked, the statement that waited
// for the page runs again: it must fail with the page's error instead of
// asking for the page without end, and so must every later statement.
TEST_P(CursorExchangeTest, AMaskedPageErrorStopsTheCursor) {
  const std::string failed = std::to_string(brenvox::err::kPageMismatch);
  struct Case {
    const char* program;
    std::string output;
  } cases[] = {
      {"declare integer i = 0; while i < 4 { fetch next of o; print $sqlcode; i++; }", "0|0|" + failed + "|" + failed},
      {"for each o { print o->n; } print $sqlcode; printall o; print $sqlcode;", "1|2|" + failed + "|" + failed},
      {"fetch next of o; fetch next of o; fetch next of o; print $sqlcode, $rows(o);", failed + "|$NULL"},
  };
  for (const Case& c : cases) {
    const std::string program = std::string("errorctl 1; execute reply_test('block', 'o', 'open');") + c.program;
    EXPECT_EQ(run(program), c.output) << c.program;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, CursorExchangeTest, ::testing::Values(Transport::tcp, Transport::inprocess),
                         dataserver::testing::transport_test_name);

// A page that cannot be asked for is an error: the cursor is not taken as
// complete there, so no rows go missing unnoticed.
TEST(CursorPages, ALostServerIsAnErrorNotTheEndOfTheRows) {
  dataserver::testing::ClientFolders folders;
  ASSERT_TRUE(folders.serve(Transport::tcp, true));
  CLHandle h = 0;
  ASSERT_EQ(CLInit(&h, "Acqua", "op1", "pw1", ""), 0);
  const auto run = [&](const char* text) {
    EXPECT_EQ(CLSend(h, text, -1), 0);
    EXPECT_EQ(CLExec(h), 0);
    std::string out;
    char buffer[64];
    uint16_t type = 64, length = 60, scale = 0, flags = 0;
    for (int16_t r; (r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer)) == 0; length = 60)
      out += std::string(buffer, length) + "|";
    return out;
  };
  EXPECT_EQ(run("execute reply_test('block', 'o', 'open'); fetch next of o; fetch next of o; print o->n;"), "2|");
  folders.server()->kill_hard();
  run("fetch next of o;");
  int32_t code = 0, code2 = 0;
  char t1[64] = {}, t2[64] = {}, msg[256] = {};
  CLGetErr(h, &code, &code2, t1, t2, msg);
  // An error, not the end-of-rows condition 100 that a cursor taken as
  // complete would give.
  EXPECT_LT(code, 0) << msg;
  CLEnd(h);
}

}  // namespace
