// The request and reply exchange end to end through the exported client
// API: transactions, CREATE DATABASE and its right, server errors with line
// and texts, server output, replies the client does not know, a program
// error inside a transaction and a break while the server delays its reply.
// Every case runs against "dataserver serve" over loopback TCP and over the
// shared-memory transport, and against the in-process dataserver over the
// same kind of data folder; the server answers its test verb
// reply_test(...) with the reply kind asked for.
#include <brenvox/cl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"

namespace {

using dataserver::testing::Transport;

struct Error {
  int code = 0, code2 = 0;
  std::string text1, text2, message;
};

class ExchangeTest : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::add_user(folders_.dir(), "op2", "pw2", false, &error)) << error;
    // In-process, no host line names the host: the in-process dataserver answers.
    ASSERT_TRUE(folders_.serve(GetParam(), true)) << "the server did not start";
  }
  void TearDown() override {
    for (CLHandle h : open_) CLEnd(h);
    if (dataserver::testing::ServerProcess* server = folders_.server()) {
      EXPECT_EQ(server->stop(), 0);
    }
  }

  CLHandle login(const char* user = "op1", const char* password = "pw1") {
    CLHandle h = 0;
    const int16_t r = CLInit(&h, "Acqua", user, password, "");
    EXPECT_EQ(r, 0) << "login failed: " << error(h).message;
    if (r == 0) open_.push_back(h);
    return h;
  }

  // Runs a program to its end: its output items joined by "|", or
  // "error" when it failed.
  std::string run(CLHandle h, const std::string& text) {
    EXPECT_EQ(CLSend(h, text.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h), 0);
    std::string out;
    for (;;) {
      char buffer[1024];
      uint16_t type = 64, length = 1000, scale = 0, flags = 0;
      const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
      if (r == CL_ERROR) return "error";
      if (r != 0) return out;
      if (!out.empty()) out += "|";
      out += std::string(buffer, length);
    }
  }

  static Error error(CLHandle h) {
    Error e;
    int32_t code = 0, code2 = 0;
    char t1[64] = {}, t2[64] = {}, msg[256] = {};
    CLGetErr(h, &code, &code2, t1, t2, msg);
    e.code = code;
    e.code2 = code2;
    e.text1 = t1;
    e.text2 = t2;
    e.message = msg;
    return e;
  }

  dataserver::testing::ClientFolders folders_;
  std::vector<CLHandle> open_;
};

TEST_P(ExchangeTest, TransactionsBeginAndEnd) {
  CLHandle h = login();
  EXPECT_EQ(run(h, "begin; commit; print 'committed';"), "committed") << error(h).message;
  EXPECT_EQ(run(h, "begin work; rollback work; print 'rolled back';"), "rolled back") << error(h).message;
  // A second BEGIN on an open transaction sends nothing; COMMIT twice is
  // harmless on the server.
  EXPECT_EQ(run(h, "begin; begin; commit; commit; print 'twice';"), "twice") << error(h).message;
}

TEST_P(ExchangeTest, CreateDatabaseNeedsTheDbaRight) {
  CLHandle dba = login();
  EXPECT_EQ(run(dba, "create database demo; print 'created';"), "created") << error(dba).message;
  EXPECT_TRUE(std::filesystem::exists(folders_.dir() + "/databases/demo.db"));
  // The new database has its catalog, with its creator as administrator.
  auto db = dataserver::sqlite::open_database(folders_.dir() + "/databases/demo.db",
                                              dataserver::sqlite::OpenMode::read_only, nullptr);
  ASSERT_TRUE(db);
  brenvox::wire::DictionaryModel model;
  std::string why;
  const auto read = dataserver::catalog::read_dictionary_model(db.get(), {"op1", 0}, &model, &why);
  db.reset();
  ASSERT_EQ(read, brenvox::err::kOk) << why;
  EXPECT_NE(model.database_number, 0u);
  EXPECT_EQ(model.database_privileges & dataserver::catalog::kDbaByte, dataserver::catalog::kDbaByte);
  EXPECT_EQ(run(dba, "create database demo;"), "error");
  EXPECT_EQ(error(dba).code, brenvox::err::kDatabaseExists);

  CLHandle user = login("op2", "pw2");
  EXPECT_EQ(run(user, "create database other;"), "error");
  const Error e = error(user);
  EXPECT_EQ(e.code, brenvox::err::kCommandPrivilege);
  EXPECT_EQ(e.code2, brenvox::err::kDbaRequired);
  EXPECT_FALSE(std::filesystem::exists(folders_.dir() + "/databases/other.db"));
}

TEST_P(ExchangeTest, ServerErrorsKeepTheirLineAndBothTexts) {
  CLHandle h = login();
  // Long texts: the reply goes to a buffer of its own, the texts to the
  // session's error detail.
  const std::string long1(60, 'a'), long2 = "second " + std::string(50, 'b');
  EXPECT_EQ(run(h, "execute reply_test('detail', 7, -803, -4, '" + long1 + "', '" + long2 + "');"), "error");
  Error e = error(h);
  EXPECT_EQ(e.code, brenvox::err::kDuplicateKey);
  EXPECT_EQ(e.code2, -4);
  EXPECT_EQ(e.text1, long1);
  EXPECT_EQ(e.text2, long2);
  EXPECT_NE(e.message.find("line 7"), std::string::npos) << e.message;

  // Short reply in the session's inline buffer: the server holds the error
  // for the COMMIT that follows.
  EXPECT_EQ(run(h, "begin; execute reply_test('hold', 'detail', 9, -803, 0, 'one', 'two'); commit;"), "error");
  e = error(h);
  EXPECT_EQ(e.code, brenvox::err::kDuplicateKey);
  EXPECT_EQ(e.text1, "one");
  EXPECT_EQ(e.text2, "two");
  EXPECT_NE(e.message.find("line 9"), std::string::npos) << e.message;
  // The session goes on.
  EXPECT_EQ(run(h, "begin; commit; print 'after';"), "after") << error(h).message;
}

TEST_P(ExchangeTest, ServerOutputAndCountsReachTheProgram) {
  CLHandle h = login();
  EXPECT_EQ(run(h, "execute reply_test('output', 'hello', 'world', ''); print 'done';"), "hello|world||done");
  EXPECT_EQ(run(h, "execute reply_test('rows', 42); print $rowsaffected;"), "42");
  EXPECT_EQ(run(h, "integer n; execute reply_test('assign', 'n', -7); print n;"), "-7") << error(h).message;
  // The server keeps a dictionary, so the text runs here as DAL and its
  // statements go to the server one by one.
  EXPECT_EQ(run(h, "execute immediate 'begin; commit; print 5;';"), "5") << error(h).message;
}

TEST_P(ExchangeTest, ExecuteImmediateNeedsAConnection) {
  CLHandle h = 0;
  ASSERT_EQ(CLInit(&h, "", "op1", "", ""), 0);
  open_.push_back(h);
  EXPECT_EQ(run(h, "execute immediate 'print 1;';"), "error");
  EXPECT_EQ(error(h).code, brenvox::err::kNoConnection);
  EXPECT_EQ(run(h, "execute 'print 1;';"), "1");
}

TEST(ExchangeLostServer, TheSessionGoesOnAfterItsServerDiesInATransaction) {
  dataserver::testing::ClientFolders folders;
  ASSERT_TRUE(folders.serve(Transport::tcp));
  CLHandle h = 0;
  ASSERT_EQ(CLInit(&h, "Acqua", "op1", "pw1", ""), 0);
  ASSERT_EQ(CLSend(h, "begin;", -1), 0);
  ASSERT_EQ(CLExec(h), 0);
  int16_t r;
  while ((r = CLState(h)) == CL_RUNNING) {
  }
  EXPECT_EQ(r, CL_ENDED);
  folders.server()->kill_hard();
  // The commit fails as a network error; the rollback that follows the
  // error finds the connection gone and does not wait for it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(CLSend(h, "commit;", -1), 0);
  ASSERT_EQ(CLExec(h), 0);
  while ((r = CLState(h)) == CL_RUNNING) {
  }
  EXPECT_EQ(r, CL_ERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_EQ(CLSend(h, "print 'usable';", -1), 0);
  ASSERT_EQ(CLExec(h), 0);
  char buffer[64];
  uint16_t type = 64, length = 60, scale = 0, flags = 0;
  EXPECT_EQ(CLGetItem(h, -1, &type, &length, &scale, &flags, buffer), 0);
  EXPECT_EQ(std::string(buffer, length), "usable");
  CLEnd(h);
}

TEST_P(ExchangeTest, RepliesTheClientCannotUseAreErrors) {
  CLHandle h = login();
  struct Case {
    const char* call;
    int code;
    int code2;
  } cases[] = {
      {"reply_test('kind', 99)", brenvox::err::kWeirdReply, 99},
      {"reply_test('kind', 4)", brenvox::err::kNeedDescription, 4},  // rows for no cursor, without a description
      {"reply_test('error', 0, -4)", -1, -4},          // a code of 0 is made negative
      {"reply_test('error', 803, -4)", brenvox::err::kDuplicateKey, -4},
      {"reply_test('database', 3)", brenvox::err::kUnknownDatabase, brenvox::err::kUnknownDatabaseDetail},  // no such open database
      {"no_such_call(1)", brenvox::err::kNotImplemented, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(h, std::string("execute ") + c.call + ";"), "error") << c.call;
    const Error e = error(h);
    EXPECT_EQ(e.code, c.code) << c.call;
    EXPECT_EQ(e.code2, c.code2) << c.call;
    EXPECT_EQ(run(h, "print 'usable';"), "usable") << c.call;
  }
}

TEST_P(ExchangeTest, LoginNamesThatCannotBeSentAreRefusedByTheClient) {
  const std::string longest(31, 'u');
  struct Case {
    const char* what;
    std::string user;
    const char* password;
    int code;
  } cases[] = {
      {"a user name of 32 characters", longest + "u", "pw1", brenvox::err::kNameOrPasswordTooLong},
      {"an empty user name", "", "pw1", brenvox::err::kUserNameRequired},
      {"a password of 9 characters", "op1", "123456789", brenvox::err::kNameOrPasswordTooLong},
      {"a user name of 31 characters reaches the server", longest, "pw1", brenvox::err::kInvalidLogin},
  };
  for (const Case& c : cases) {
    CLHandle h = 0;
    EXPECT_NE(CLInit(&h, "Acqua", c.user.c_str(), c.password, ""), 0) << c.what;
    EXPECT_EQ(error(h).code, c.code) << c.what;
  }
}

TEST_P(ExchangeTest, AProgramErrorRollsBackAndTheSessionGoesOn) {
  CLHandle h = login();
  EXPECT_EQ(run(h, "begin; error -1;"), "error");
  EXPECT_EQ(run(h, "begin; commit; print 'again';"), "again") << error(h).message;
}

TEST_P(ExchangeTest, BreakWhileTheServerDelaysReturnsTheSessionToIdle) {
  CLHandle h = login();
  ASSERT_EQ(CLSend(h, "execute reply_test('delay', 1500); print 'late';", -1), 0);
  ASSERT_EQ(CLExec(h), 0);
  const auto start = std::chrono::steady_clock::now();
  CLState(h);
  EXPECT_EQ(CLBreak(h, 0), 0);
  EXPECT_EQ(CLState(h), CL_ENDED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(run(h, "begin; commit; print 'idle';"), "idle") << error(h).message;
}

INSTANTIATE_TEST_SUITE_P(Transports, ExchangeTest, ::testing::Values(Transport::tcp, Transport::inprocess, Transport::ipc),
                         dataserver::testing::transport_test_name);

}  // namespace
