#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/apilog/api_log.h"
#include "engine/apilog/secret_filter.h"
#include "engine/base/tests/file_fixture.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// Pieces of submitted text as they arrive, "\1" standing for a typed value.
std::string filtered(const std::vector<std::string>& pieces) {
  SecretFilter filter;
  std::string out;
  for (const auto& piece : pieces) {
    if (piece == "\1") {
      out += filter.hide_item() ? "<hidden item>" : "<item>";
      continue;
    }
    for (char c : piece) filter.feed(c, &out);
    filter.end_text(&out);
  }
  return out;
}

TEST(SecretFilter, PasswordLiteralsAreHiddenEverythingElseKept) {
  struct Case {
    std::vector<std::string> pieces;
    std::string logged;
  } cases[] = {
      {{"ALTER USER 'bob' PASSWORD 'tiger';"}, "ALTER USER 'bob' PASSWORD '********';"},
      {{"add user \"a\" password \"x\"\"y\", 'b';"}, "add user \"a\" password '********', 'b';"},
      {{"ADD USER 'a' CREATOR 'c' PASSWORD 'p1' ABORT TIME 5;"},
       "ADD USER 'a' CREATOR 'c' PASSWORD '********' ABORT TIME 5;"},
      {{"OPEN DATABASE d AS USER 'u' WITH PASSWORD\n\t'pw' FOR UPDATE;"},
       "OPEN DATABASE d AS USER 'u' WITH PASSWORD\n\t'********' FOR UPDATE;"},
      {{"ALTER USER 'a' PASSWORD 12345;"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD x'41424344';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD /* new */ 'pw';"}, "ALTER USER 'a' PASSWORD /* new */ '********';"},
      // Split across calls, and a typed value in the literal's place.
      {{"ALTER USER 'a' PASS", "WORD ", "'pw'", ";"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD 'p", "w';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD ", "\1", ";"}, "ALTER USER 'a' PASSWORD <hidden item>;"},
      {{"ALTER USER 'a' PASSWORD", "\1", ", ", "\1"}, "ALTER USER 'a' PASSWORD<hidden item>, <item>"},
      // A variable is no secret; nor is anything after it.
      {{"ALTER USER 'a' PASSWORD pw; PRINT 'x';"}, "ALTER USER 'a' PASSWORD pw; PRINT 'x';"},
      {{"ALTER USER 'a' PASSWORD x; PRINT 'x';"}, "ALTER USER 'a' PASSWORD x; PRINT 'x';"},
      {{"ALTER USER 'a' PASSWORD x", "; PRINT 'x';"}, "ALTER USER 'a' PASSWORD x; PRINT 'x';"},
      // The keyword counts only as a word of its own, outside strings and comments.
      {{"PRINT 'PASSWORD', 'a'; /* PASSWORD */ PRINT 'b';"},
       "PRINT 'PASSWORD', 'a'; /* PASSWORD */ PRINT 'b';"},
      {{"PRINT PASSWORDS 'a', MYPASSWORD 'b';"}, "PRINT PASSWORDS 'a', MYPASSWORD 'b';"},
      {{"/* /* PASSWORD */ 'a' */ PRINT 'b';"}, "/* /* PASSWORD */ 'a' */ PRINT 'b';"},
      {{"PRINT PASSWORD / 'a';"}, "PRINT PASSWORD / 'a';"},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.pieces), c.logged) << c.pieces[0];
}

class SecretInLog : public testing::FileFixture {};

TEST_F(SecretInLog, NoPasswordReachesTheFile) {
  std::string path = cwd_ + "/calls.log";
  ApiLog log;
  ASSERT_EQ(apilog_open(log, 1, path.c_str()), 1);
  apilog_write(log.get(), "ALTER USER 'bob' PASSWORD 'tiger1';\nADD USER 'amy' PASSWORD ", -1,
               false);
  ValueRecord* secret = value_new_string(SC_VARCHAR, "lion22", -1);
  apilog_item(log.get(), secret);
  value_free(secret);
  apilog_write(log.get(), ";", -1, true);
  apilog_exec(log.get());
  std::string text = read_file(path);
  EXPECT_EQ(text.find("tiger1"), std::string::npos) << text;
  EXPECT_EQ(text.find("lion22"), std::string::npos) << text;
  EXPECT_NE(text.find("ALTER USER 'bob' PASSWORD '********';\r\n"
                      "ADD USER 'amy' PASSWORD '********';\n/* CLExec */\ngo\n"),
            std::string::npos)
      << text;
  apilog_release(log);
}

}  // namespace
}  // namespace brenvox
