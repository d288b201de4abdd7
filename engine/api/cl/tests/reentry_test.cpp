// A call made while the calling thread already holds the busy flag (as a
// message callback does, inside an engine call) must come back at once
// instead of waiting for itself; another thread still waits its turn. The
// flag is taken here directly, since no callback can be triggered without a
// dataserver.
#include <brenvox/cl1.h>
#include <brenvox/xdb.h>

#include <atomic>
#include <thread>

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/tests/api_fixture.h"
#include "engine/api/cl/tests/thread_cpu_time.h"

namespace {

using brenvox::api_busy_enter;
using brenvox::api_busy_leave;
using brenvox::BusyEntry;

class Reentry : public ApiTest {};

TEST_F(Reentry, CallsFromInsideTheLibraryFailAtOnceExceptTheCurrentSessionsQueries) {
  const CLHandle other = open_session();
  const CLHandle h = open_session();
  exec(h, "print 'x';");  // h is now the session the library works for

  ASSERT_EQ(api_busy_enter(), BusyEntry::kTaken);
  const auto start = std::chrono::steady_clock::now();
  CLHandle fresh = 0;
  EXPECT_EQ(CLInit(&fresh, "", "tester", "", ""), -1);
  EXPECT_EQ(CLSend(h, "print 1;", -1), -1);
  EXPECT_EQ(CLExec(h), -1);
  EXPECT_EQ(CLBreak(h, 0), -1);
  EXPECT_EQ(CLEnd(h), -1);
  char buffer[16];
  uint16_t type = 64, length = 10, scale = 0, flags = 0;
  EXPECT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, buffer), -1);
  EXPECT_EQ(CLState(other), -1);  // not the current session
  EXPECT_EQ(xDBSend(h, "\x01x", 2), XDB_ERROR);
  EXPECT_EQ(xDBState(h), XDB_ERROR);
  Cl1ParameterBlock block{};
  block.opcode = CL1_STATE;
  block.handle = h;
  block.result = 7;
  EXPECT_EQ(CL1_Lib(&block), 0);
  EXPECT_EQ(block.result, -1);
  // The current session's own state and error may be asked for.
  EXPECT_EQ(CLState(h), 0);
  EXPECT_EQ(message(h), "OK");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  api_busy_leave();

  EXPECT_EQ(next_text(h), "x");
  EXPECT_EQ(next_text(h), "<-2>");
}

TEST_F(Reentry, AnotherThreadWaitsUntilTheFlagIsFree) {
  const CLHandle h = open_session();
  exec(h, "print 'y';");
  ASSERT_EQ(api_busy_enter(), BusyEntry::kTaken);
  std::atomic<int> answer{99};
  std::atomic<bool> calling{false};
  std::thread caller([&] {
    calling = true;
    answer = CLState(h);
  });
  while (!calling) std::this_thread::yield();
  // A free flag answers in microseconds: a caller that has spun for 50 ms
  // of its own CPU time without an answer is waiting for the flag.
  EXPECT_TRUE(ran_for(caller, std::chrono::milliseconds(50)));
  EXPECT_EQ(answer.load(), 99);  // still waiting
  api_busy_leave();
  caller.join();
  EXPECT_EQ(answer.load(), 0);
  EXPECT_EQ(next_text(h), "y");
}

}  // namespace
