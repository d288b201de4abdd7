/*
 * Checks client sessions through the public calls: how handles map to table slots, which error
 * each misuse leaves, and how programs and the startup script run. The upper half of a handle is
 * its slot number counted from one, and the lower half keeps what the caller put there. Output is
 * compared as next_text strings, where a bracketed number such as <-2> is the code of a call that
 * brought no item. A startup script is written to the current folder before the session that
 * should run it opens.
 */
#include "engine/api/cl/tests/api_fixture.h"
#include "engine/base/error_codes.h"

namespace {

using SessionTable = ApiTest;

TEST_F(SessionTable, NewSessionHasEndedStateAndHandleKeepsLowHalf) {
  CLHandle h = 0x1234;
  ASSERT_EQ(CLInit(&h, "", "tester", "", ""), 0);
  open_.push_back(h);
  EXPECT_EQ(h & 0xFFFF, 0x1234);
  EXPECT_EQ(h >> 16, 1);  // slot 0
  EXPECT_EQ(CLState(h), -2);
}

// CLConInfo counts slots from one, so number 21 asks for slot 20. Twenty sessions fill slots 0 to
// 19; the next one grows the table to 24, which makes number 24 valid but empty and 25 out of
// range.
TEST_F(SessionTable, TwentyFirstSessionGrowsTheTableByFour) {
  std::vector<CLHandle> handles;
  for (int i = 0; i < 20; ++i) handles.push_back(open_session());
  int32_t word = 0;
  uint16_t version = 0;
  // Slot 20 lies beyond the table of 20: out of range.
  EXPECT_EQ(CLConInfo(handles[0], 21, &word, &version, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -8);
  // The version is filled in even though the slot number is refused with -8.
  EXPECT_EQ(version, 13603);
  const CLHandle h21 = open_session();
  EXPECT_EQ(h21 >> 16, 21);
  EXPECT_EQ(CLConInfo(handles[0], 21, &word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(word >> 16, 21);
  // The table now has 24 slots: slot 23 is empty, slot 24 out of range.
  EXPECT_EQ(CLConInfo(handles[0], 24, &word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(CLConInfo(handles[0], 25, &word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -8);
}

// An ordinary session gets the lowest slot even after SYSTEM has taken number 20, the last of the
// initial table.
TEST_F(SessionTable, SystemUserTakesTheHighestSlot) {
  const CLHandle sys = open_session("SYSTEM");
  EXPECT_EQ(sys >> 16, 20);
  const CLHandle user = open_session();
  EXPECT_EQ(user >> 16, 1);
}

// Adding 0x00100000 raises the slot number by 16, from 1 to 17: inside the table of 20, but no
// session is open there. The message must be read through the same bad handle that made the call.
TEST_F(SessionTable, ErrorsOfTheApiItself) {
  const CLHandle h = open_session();
  const struct {
    const char* what;
    int16_t (*call)(CLHandle);
    bool bad_handle;
    const char* message;
  } cases[] = {
      {"exec with a bad handle", [](CLHandle x) { return CLExec(x + 0x00100000); }, true,
       "API@client: Invalid session identifier"},
      {"exec with nothing sent", [](CLHandle x) { return CLExec(x); }, false, "API@client: No DAL program submitted"},
      {"unget without get", [](CLHandle x) { return CLUnGetItem(x); }, false,
       "API@client: Unget can only be done when the previous API call was CLGetItem"},
      {"send an item type without storage", [](CLHandle x) { return CLSendItem(x, 18, 0, 0, 0, nullptr); }, false,
       "API@client: Item type cannot be input by the DAL API"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(h), -1) << c.what;
    EXPECT_EQ(message(c.bad_handle ? h + 0x00100000 : h), c.message) << c.what;
  }
}

TEST_F(SessionTable, EndedHandleReadsTheFallbackRecord) {
  CLHandle h = 0;
  ASSERT_EQ(CLInit(&h, "", "tester", "", ""), 0);
  ASSERT_EQ(CLEnd(h), 0);
  // The first read must come before CLState: it shows that ending left no error, and the CLState
  // call on the ended handle then records the one read last.
  EXPECT_EQ(message(h), "OK");
  EXPECT_EQ(CLState(h), -1);
  EXPECT_EQ(message(h), "API@client: Invalid session identifier");
}

TEST_F(SessionTable, LongProgramAnswersRunningAndBreakLeavesAUsableSession) {
  const CLHandle h = open_session();
  std::string text;
  // The program has to be long enough to be still running when CLState answers, otherwise -6 would
  // never be seen.
  for (int i = 0; i < 40000; ++i) text += "vardunectl 0;\n";
  text += "print 'end';\n";
  exec(h, text);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CLState(h), -6);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 250);
  EXPECT_EQ(CLBreak(h, 0), 0);
  EXPECT_EQ(CLState(h), -2);
  exec(h, "print 'again';");
  EXPECT_EQ(next_text(h), "again");
}

TEST_F(SessionTable, ExecWhileRunningDiscardsThatProgramsOutput) {
  const CLHandle h = open_session();
  exec(h, "print 1; print 2; print 3;");
  EXPECT_EQ(next_text(h), "1");
  // The outputs 2 and 3 are still unread here; submitting a new program drops them, so "next"
  // comes first and nothing follows it.
  exec(h, "print 'next';");
  EXPECT_EQ(next_text(h), "next");
  EXPECT_EQ(next_text(h), "<-2>");
}

TEST_F(SessionTable, StartupScriptRunsAtInitAndABadOneLeavesAUsableSession) {
  {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the session opens.
    std::ofstream("startup.dal") << "print 'started';\n";
    const CLHandle h = open_session();
    EXPECT_EQ(CLState(h), 0);
    EXPECT_EQ(next_text(h), "started");
    EXPECT_EQ(next_text(h), "<-2>");
  }
  {
    std::ofstream("startup.dal") << "print 1 +;\n";
    const CLHandle h = open_session();
    EXPECT_EQ(CLState(h), -2);
    exec(h, "print 'usable';");
    EXPECT_EQ(next_text(h), "usable");
  }
}

TEST_F(SessionTable, StartupScriptCountsCrLfOnceAndMayBeScrambled) {
  {
    std::ofstream("startup.dal") << "print 'a';\r\nprint 1/0;\r\n";
    const CLHandle h = open_session();
    EXPECT_EQ(next_text(h), "a");
    EXPECT_EQ(next_text(h), "<-1>");
    int32_t code = 0, code2 = 0;
    char msg[256];
    CLGetErr(h, &code, &code2, nullptr, nullptr, msg);
    EXPECT_EQ(code, brenvox::err::kDivideByZero);
    EXPECT_NE(std::string(msg).find(", line 2: "), std::string::npos) << msg;
  }
  // With the plain script gone, the text "hidden" can only come from the scrambled file.
  std::remove("startup.dal");
  {
    // A scrambled twin, written through the engine's own "#" files.
    const CLHandle h = open_session();
    exec(h, "$create('#startup.dal'); $open('#startup.dal'); $writeline(0, 'print ''hidden'';'); $close(0);");
    // Reading up to <-2> runs the program to its end, so the file is written and closed before the
    // next session looks for it.
    EXPECT_EQ(next_text(h), "<-2>");
  }
  const CLHandle h = open_session();
  EXPECT_EQ(next_text(h), "hidden");
}

TEST_F(SessionTable, RuntimeErrorNamesProgramAndLine) {
  const CLHandle h = open_session();
  exec(h, "print 1;\n\nprint 1/0;\n");
  EXPECT_EQ(next_text(h), "1");
  EXPECT_EQ(next_text(h), "<-1>");
  int32_t code = 0, code2 = 0;
  char msg[256];
  CLGetErr(h, &code, &code2, nullptr, nullptr, msg);
  EXPECT_EQ(code, brenvox::err::kDivideByZero);
  EXPECT_STREQ(msg, "\"API\"@client, line 3: Divide by zero");
  // The error stays until the next program is submitted.
  EXPECT_EQ(CLExec(h), -1);
  exec(h, "print 'ok';");
  EXPECT_EQ(next_text(h), "ok");
}

}  // namespace
