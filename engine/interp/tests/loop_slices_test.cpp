// Loops that run as register steps or as planned statements one after
// another still end their time slice: through the client API a long loop
// hands control back while it runs, can be reset in the middle, and a loop
// that spans many slices (on numbers or DECIMALs) ends with the value it
// would give in one.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Far longer than any test waits: the programs only end when reset. The
// first runs as register steps, the second as planned statements that
// follow each other without the run loop (a branch, calls, returns).
const char* const kEndlessLoops[] = {
    "integer i = 0, n = 0;\n"
    "while (i < 2000000000) { i++; if (i % 7 = 0) n = n + 1; else n = n - 1; }\n"
    "print n;\n",
    "procedure next_of(n) returns integer; { return n + 1; } end procedure next_of;\n"
    "integer i = 0, k = 0;\n"
    "while (i < 2000000000) { k = next_of(k); i++; }\n"
    "print k;\n",
};

// About 10^7 rounds of compound arithmetic: several slices.
const char* const kLongLoop =
    "integer i, k = 0;\n"
    "float s = 0;\n"
    "for (i = 1; i <= 10000000; i++) { s = s + i * 2 - 1; k = k + i % 3; }\n"
    "print s, k;\n";

// A call's number waits on the argument stack while the next call runs a
// loop of several slices; n = 0 makes the loop endless.
std::string waiting_result_program(const char* n) {
  return std::string(
             "procedure int_of(n) returns integer; { return n; } end procedure int_of;\n"
             "procedure spin(n) returns integer;\n"
             "{ integer i = 0, k = 0; while (n = 0 or i < n) { i++; k = k + i % 3; } return k; }\n"
             "end procedure spin;\n"
             "print int_of(5) + spin(") +
         n + ");\n";
}

constexpr auto kWaitLimit = std::chrono::seconds(60);

class LoopSlices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CLInit(&h_, "", "", "", ""), 0); }
  void TearDown() override { CLEnd(h_); }
  CLHandle h_ = 0;
};

TEST_F(LoopSlices, LongLoopHandsControlBackAndCanBeReset) {
  for (const char* program : kEndlessLoops) {
    SCOPED_TRACE(program);
    ASSERT_EQ(CLSend(h_, program, -1), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(CLExec(h_), 0);
    // Each call gives the program one slice and comes back while it runs.
    for (int slice = 0; slice < 3; ++slice) EXPECT_EQ(CLState(h_), CL_RUNNING);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit);
    EXPECT_EQ(CLBreak(h_, 0), 0);
    EXPECT_NE(CLState(h_), CL_RUNNING);
  }
}

// Runs program to its end through the client API; what it printed, each
// item followed by a blank.
std::string run_to_end(CLHandle h, const char* program) {
  if (CLSend(h, program, -1) != 0 || CLExec(h) != 0) return "not started";
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  std::int16_t state = CL_RUNNING;
  while ((state = CLState(h)) == CL_RUNNING && std::chrono::steady_clock::now() < deadline) {
  }
  if (state == CL_RUNNING) return "still running";
  std::string printed;
  char buffer[256];
  for (;;) {
    std::uint16_t type = 64, length = 255, scale = 0, flags = 0;
    if (CLGetItem(h, -1, &type, &length, &scale, &flags, buffer) != 0) break;
    printed += std::string(buffer, length) + " ";
  }
  return printed;
}

TEST_F(LoopSlices, LoopAcrossSlicesGivesItsValue) {
  // s = 10^7 squared; k = the sum of i % 3 over 1..10^7: 3,333,333 rounds
  // of 0 + 1 + 2, then 1.
  EXPECT_EQ(run_to_end(h_, kLongLoop), "1.E+14 10000000 ");
}

// A DECIMAL variable's value waits in the loop's scaled steps between
// stores: each slice's end must leave it in the record for the next.
TEST_F(LoopSlices, DecimalLoopAcrossSlicesGivesItsValue) {
  EXPECT_EQ(run_to_end(h_,
                       "decimal[18,2] t = 0, p = 1.05;\n"
                       "integer i;\n"
                       "for (i = 1; i <= 10000000; i++) t = t + p * 1.22;\n"
                       "print t;\n"),
            "12,800,000.0 ");
}

TEST_F(LoopSlices, CallLoopAcrossSlicesGivesItsValue) {
  EXPECT_EQ(run_to_end(h_,
                       "procedure next_of(n) returns integer; { return n + 1; } end procedure next_of;\n"
                       "integer i, k = 0;\n"
                       "for (i = 1; i <= 5000000; i++) k = next_of(k);\n"
                       "print k;\n"),
            "5000000 ");
}

TEST_F(LoopSlices, CallResultWaitsAcrossSlicesAndReset) {
  EXPECT_EQ(run_to_end(h_, waiting_result_program("10000000").c_str()), "10000005 ");
  // Reset while the number waits: the program's stack goes with it.
  ASSERT_EQ(CLSend(h_, waiting_result_program("0").c_str(), -1), 0);
  ASSERT_EQ(CLExec(h_), 0);
  for (int slice = 0; slice < 3; ++slice) EXPECT_EQ(CLState(h_), CL_RUNNING);
  EXPECT_EQ(CLBreak(h_, 0), 0);
  EXPECT_NE(CLState(h_), CL_RUNNING);
  EXPECT_EQ(run_to_end(h_, waiting_result_program("4").c_str()), "9 ");
}

}  // namespace
