// The xDB family and CL1_Lib through the shared library's exports.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <brenvox/cl1.h>
#include <brenvox/xdb.h>

#include "engine/api/cl/tests/api_fixture.h"
#include "engine/api/cl/tests/thread_cpu_time.h"
#include "engine/base/error_codes.h"

namespace {

constexpr uint32_t kVcha = XDB_TYPE_CODE('v', 'c', 'h', 'a');

// Reads the length from the first byte, so characters after a zero byte would be kept too.
std::string pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Opens sessions through xDBInit and remembers their handles, so that a test which stops at a
// failed assertion still has them ended.
class XdbE2e : public ApiTest {
 protected:
  // Ends the remembered sessions before the base fixture takes down its part. A test that ends a
  // session itself must first remove its handle from the list, or it would be ended twice.
  void TearDown() override {
    for (int32_t h : xdb_open_) xDBEnd(h);
    ApiTest::TearDown();
  }
  // Opens a session with one string serving as both user and password. The low half of the handle
  // belongs to the caller and must come back unchanged, while the high half receives the session
  // number.
  int32_t xdb_session() {
    static const unsigned char user[] = "\x06tester";  // read-only memory
    static const unsigned char empty[] = "";
    int32_t h = 0x1234;
    EXPECT_EQ(xDBInit(&h, 0, empty, user, user, empty), XDB_OK);
    EXPECT_EQ(h & 0xFFFF, 0x1234);
    // The string has to read the same after the call, since the library works on copies.
    EXPECT_EQ(pascal(user), "tester");
    xdb_open_.push_back(h);
    return h;
  }
  // A failed ASSERT leaves only this helper; the calling test runs on.
  void send_exec(int32_t h, const std::string& text) {
    ASSERT_EQ(xDBSend(h, text.c_str(), -1), XDB_OK);
    ASSERT_EQ(xDBExec(h), XDB_OK);
  }
  // A program that runs a while without output, then prints 7.
  static std::string long_program(int statements) {
    std::string text;
    text.reserve(statements * 12 + 16);
    for (int i = 0; i < statements; ++i) text += "errorctl 0;\n";
    return text + "print 7;\n";
  }
  std::vector<int32_t> xdb_open_;
};

TEST_F(XdbE2e, ItemsStatesAndTypeCodes) {
  int32_t h = xdb_session();
  int16_t number = 0;
  // The number is the high half of the handle, and the first session of the test gets 1.
  EXPECT_EQ(xDBGetSessionNum(h, &number), 0);
  EXPECT_EQ(number, 1);

  send_exec(h, "print 'abc';");
  EXPECT_EQ(xDBState(h), XDB_ITEM);
  EXPECT_EQ(xDBState(h), XDB_ITEM);  // until the item is taken
  uint32_t code = 0;
  // The length goes in as the room in the buffer and comes back as the size of the item, here 10
  // and then 3.
  int16_t length = 10, scale = 0, flags = 0;
  char buffer[12] = {};
  EXPECT_EQ(xDBGetItem(h, -1, &code, &length, &scale, &flags, buffer), XDB_ITEM);
  EXPECT_EQ(code, kVcha);
  EXPECT_EQ(std::string(buffer, length), "abc");
  // Puts the item back, so the request with the wrong type below has something to refuse.
  EXPECT_EQ(xDBUnGetItem(h), XDB_OK);
  code = XDB_TYPE_CODE('l', 'o', 'n', 'g');  // not its type
  length = 10;
  // A refused type leaves the item waiting; the skip that follows still finds it.
  EXPECT_EQ(xDBGetItem(h, -1, &code, &length, &scale, &flags, buffer), XDB_WRONG_TYPE);
  code = XDB_TYPE_CODE('d', 'i', 's', 'c');
  EXPECT_EQ(xDBGetItem(h, -1, &code, nullptr, nullptr, nullptr, nullptr), XDB_ITEM);
  EXPECT_EQ(xDBState(h), XDB_OK);  // ended without error
  // With the item skipped and the program ended there is nothing to put back.
  EXPECT_EQ(xDBUnGetItem(h), XDB_ERROR);

  // A value sent by its code.
  ASSERT_EQ(xDBSend(h, "print ", -1), XDB_OK);
  // The value becomes part of the statement begun by the send before it, giving print, the value
  // and the semicolon.
  ASSERT_EQ(xDBSendItem(h, kVcha, 2, 0, 0, "hi"), XDB_OK);
  // The code that skips items is no type for a value. The refusal leaves the text collected so far
  // intact, and the statement can still be completed.
  EXPECT_EQ(xDBSendItem(h, XDB_TYPE_CODE('d', 'i', 's', 'c'), 2, 0, 0, "hi"), XDB_ERROR);
  ASSERT_EQ(xDBSend(h, ";", -1), XDB_OK);
  // A further send adds to the same program, yet the first item to arrive is still the value sent
  // above.
  ASSERT_EQ(xDBSend(h, "print 'x';", -1), XDB_OK);
  ASSERT_EQ(xDBExec(h), XDB_OK);
  code = 0;
  length = 10;
  EXPECT_EQ(xDBGetItem(h, -1, &code, &length, &scale, &flags, buffer), XDB_ITEM);
  EXPECT_EQ(std::string(buffer, length), "hi");
}

TEST_F(XdbE2e, ErrorsAndTheirTexts) {
  int32_t h = xdb_session();
  // The division stands on the second line, which is the line the message must name. The first
  // item is delivered before the program fails.
  send_exec(h, "print 1;\nprint 1/0;");
  uint32_t code = 0;
  int16_t length = 10;
  char buffer[12];
  EXPECT_EQ(xDBGetItem(h, -1, &code, &length, nullptr, nullptr, buffer), XDB_ITEM);
  EXPECT_EQ(xDBGetItem(h, -1, &code, &length, nullptr, nullptr, buffer), XDB_ERROR);
  EXPECT_EQ(xDBState(h), XDB_ERROR);
  int32_t c1 = 0, c2 = 0;
  unsigned char t1[256], t2[256], message[256];
  EXPECT_EQ(xDBGetErr(h, &c1, &c2, t1, t2, message), XDB_OK);
  EXPECT_EQ(c1, brenvox::err::kDivideByZero);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix
  // alone.
  EXPECT_EQ(pascal(message).rfind("\"API\"@client, line 2: ", 0), 0u) << pascal(message);

  EXPECT_EQ(xDBExec(h), XDB_ERROR);  // the error stays until the next send
  ASSERT_EQ(xDBSend(h, "", 0), XDB_OK);
  EXPECT_EQ(xDBExec(h), XDB_ERROR);  // nothing to run
  EXPECT_EQ(xDBGetErr(h, &c1, &c2, t1, t2, message), XDB_OK);
  EXPECT_EQ(c1, brenvox::err::kNoProgram);
  // Adding 5 to the high half turns session 1 into session 6, which was not opened. The error
  // report for that same handle then tells why it failed.
  EXPECT_EQ(xDBState(h + (5 << 16)), XDB_ERROR);  // names no session
  EXPECT_EQ(xDBGetErr(h + (5 << 16), &c1, &c2, t1, t2, message), XDB_OK);
  EXPECT_EQ(c1, brenvox::err::kInvalidSession);
}

TEST_F(XdbE2e, ConnInfoForMissingSessions) {
  int32_t h = xdb_session();
  int32_t second = xdb_session();
  // Removed from the list because the next line ends it; TearDown would otherwise end it again.
  xdb_open_.pop_back();
  ASSERT_EQ(xDBEnd(second), XDB_OK);
  int32_t word = 0;
  uint32_t version = 0, tick = 0;
  unsigned char host[256], user[256], third[256], fourth[256];
  int16_t state = 99;
  // Session 2 existed and has ended, while 200 lies past the possible numbers; the two cases have
  // separate codes. The state keeps its marker 99 because it is written only on success.
  EXPECT_EQ(xDBGetConnInfo(h, 2, &word, &version, 0, host, user, third, fourth, &tick, &state),
            XDB_NO_SESSION);
  EXPECT_EQ(xDBGetConnInfo(h, 200, &word, &version, 0, host, user, third, fourth, &tick, &state),
            XDB_BEYOND_SESSIONS);
  EXPECT_EQ(state, 99);
  EXPECT_EQ(xDBGetConnInfo(h, 1, &word, &version, 0, host, user, third, fourth, &tick, &state), XDB_OK);
  EXPECT_EQ(version, 13603u);
  EXPECT_EQ(word >> 16, 1);
  EXPECT_EQ(host[0], 0);  // no dataserver
  EXPECT_EQ(state, -2);   // CL_ENDED: nothing was run
}

TEST_F(XdbE2e, StateWhileRunningThenEnded) {
  int32_t h = xdb_session();
  // Runs for one to two seconds of wall time, however fast the interpreter.
  send_exec(h, "timestamp t = $now();\nwhile ($now() - t < 2) {}\nprint 7;\n");
  const auto start = std::chrono::steady_clock::now();
  // The first call is timed on its own, so that a failure shows how long it took before answering.
  int16_t first = xDBState(h), state = first;
  const auto first_took = std::chrono::steady_clock::now() - start;
  int polls = 1;
  // Each poll gives the program more time; the loop ends at the first answer other than running.
  for (; state == XDB_RUNNING; ++polls) state = xDBState(h);
  SCOPED_TRACE("first state after " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(first_took).count()) +
               " ms, " + std::to_string(polls) + " polls");
  EXPECT_EQ(first, XDB_RUNNING);
  EXPECT_EQ(state, XDB_ITEM);
  uint32_t code = 0;
  // Asking without a buffer leaves the item in place: the program prints once, but the skip below
  // finds an item again.
  EXPECT_EQ(xDBGetItem(h, -1, &code, nullptr, nullptr, nullptr, nullptr), XDB_ITEM);
  code = XDB_TYPE_CODE('d', 'i', 's', 'c');
  EXPECT_EQ(xDBGetItem(h, -1, &code, nullptr, nullptr, nullptr, nullptr), XDB_ITEM);
  EXPECT_EQ(xDBState(h), XDB_OK);
}

TEST_F(XdbE2e, IdleWhileAnotherCallIsInsideReturnsAtOnce) {
  int32_t h = xdb_session();
  const std::string text = long_program(1000000);
  ASSERT_EQ(xDBSend(h, text.c_str(), -1), XDB_OK);
  std::atomic<bool> started{false}, done{false};
  std::thread worker([&] {
    // Set before the export is entered, so it proves only that the thread runs; the processor time
    // check covers the rest.
    started = true;
    EXPECT_EQ(xDBExec(h), XDB_OK);  // compiles the whole text under the busy flag
    uint32_t code = 0;
    EXPECT_EQ(xDBGetItem(h, -1, &code, nullptr, nullptr, nullptr, nullptr), XDB_ITEM);
    done = true;
  });
  while (!started) std::this_thread::yield();
  // Once the worker has used 5 ms of processor time it is inside xDBExec.
  EXPECT_TRUE(ran_for(worker, std::chrono::milliseconds(5)));
  const auto before = std::chrono::steady_clock::now();
  xDBIdle();
  const auto took = std::chrono::steady_clock::now() - before;
  // Must be read before the join, after which it would be false in every run.
  const bool worker_still_inside = !done;
  worker.join();
  EXPECT_TRUE(worker_still_inside) << "the program ran too fast to tell";
  // The call has to give up on the held flag instead of waiting for the worker to leave.
  EXPECT_LT(took, std::chrono::milliseconds(20));
  xDBIdle();  // nobody inside: runs the idle poll
}

TEST_F(XdbE2e, SingleEntryOpcodes) {
  // One block serves all calls: fields a call does not change, such as the handle, carry over to
  // the next. Outcomes arrive in the result field as the CL numbers, so 0 from the state opcode
  // means an item and -2 an ended program.
  Cl1ParameterBlock b{};
  char host[64] = "", user[64] = "tester", password[64] = "", connect[64] = "";
  b.host = host;
  b.user = user;
  b.password = password;
  b.connect = connect;
  b.handle = 7;
  b.opcode = CL1_INIT;
  EXPECT_EQ(CL1_Lib(&b), 0);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.handle & 0xFFFF, 7);
  EXPECT_EQ(b.handle >> 16, 1);

  char text[] = "print 'one';";
  b.data = text;
  b.length = -1;
  b.opcode = CL1_SEND;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  b.opcode = CL1_EXEC;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  b.opcode = CL1_STATE;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);  // an item waits

  // A marker that shows whether the result field was written; these opcodes must leave it alone.
  b.result = 555;
  for (int16_t idle_opcode : {2, 3, 4, 7, 8, 9, 13, 15, 16, 17, 18, 0, 23, 99}) {
    b.opcode = idle_opcode;
    EXPECT_EQ(CL1_Lib(&b), 0);
    EXPECT_EQ(b.result, 555) << idle_opcode;
  }

  char buffer[16] = {};
  b.data = buffer;
  // 64 asks for any type and is replaced by the item's own, 12. The length likewise goes from 15
  // to 3.
  b.type = 64;
  b.length = 15;
  b.wait = -1;
  b.opcode = CL1_GET_ITEM;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.type, 12);
  EXPECT_EQ(std::string(buffer, b.length), "one");
  b.opcode = CL1_UNGET_ITEM;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);

  b.opcode = CL1_CON_INFO;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.version, 13603u);
  EXPECT_EQ(b.info2.state, 0);  // the unget item waits again

  char message[256];
  // For this opcode the password field is an output: it points to the buffer that receives the
  // message.
  b.password = message;
  b.opcode = CL1_GET_ERR;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.info1.code, 0);
  EXPECT_STREQ(message, "OK");

  // The break opcode takes its mode from the flags field.
  b.flags = 0;
  b.opcode = CL1_BREAK;  // mode 0: the program is reset
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  b.opcode = CL1_STATE;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, -2);
  b.opcode = CL1_END;
  CL1_Lib(&b);
  EXPECT_EQ(b.result, 0);
  b.opcode = CL1_STATE;
  CL1_Lib(&b);
  // The block still holds the handle, but its session has ended.
  EXPECT_EQ(b.result, -1);
}

}  // namespace
