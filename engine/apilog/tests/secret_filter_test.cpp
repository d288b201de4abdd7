/*
 * Tests the filter that masks password operands in logged program text, first on its own and then
 * through a real log file. The filter is fed one character at a time and keeps its state between
 * pieces, so a keyword, string or operand may be split anywhere. Typed values arrive separately
 * through item(), whose answer says whether the value is shown, hidden or dropped. Calling
 * finish() ends a program, writes out what was held back and resets the state for the next one.
 */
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

// Pieces of submitted text as they arrive, "\1" standing for a typed value
// and "\2" for the end of a program.
std::string filtered(const std::vector<std::string>& pieces) {
  // One filter serves all pieces of a case, which is what makes the split inputs meaningful.
  SecretFilter filter;
  std::string out;
  for (const auto& piece : pieces) {
    // A marker counts only when it is a whole piece; inside a longer piece it would be fed as an
    // ordinary character.
    if (piece == "\1") {
      switch (filter.item(&out)) {
        case SecretFilter::ItemShown::shown: out += "<item>"; break;
        case SecretFilter::ItemShown::hidden: out += "<hidden item>"; break;
        // Nothing is written for a dropped value, since it belongs to an operand whose mask
        // already stands for all of it: "PASSWORD 'x' + " followed by a value gives a single
        // '********'.
        case SecretFilter::ItemShown::dropped: break;
      }
      continue;
    }
    if (piece == "\2") {
      filter.finish(&out);
      // The bar makes the end of a program visible in the expected text, so held-back characters
      // can be seen to come out before it.
      out += "|";
      continue;
    }
    for (char c : piece) filter.feed(c, &out);
  }
  filter.finish(&out);
  return out;
}

struct FilterCase {
  std::vector<std::string> pieces;
  std::string logged;
};

void expect_filtered(const std::vector<FilterCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(filtered(c.pieces), c.logged) << c.pieces[0];
}

// The mask has the same eight stars for a string, number, hex literal, call or sum, so neither
// kind nor length shows. Blanks after the keyword survive, but a comment there is swallowed with
// the operand. A comma or semicolon outside brackets, strings and comments ends the operand; FOR
// UPDATE does not, and so disappears under the mask as well.
TEST(SecretFilter, TheWholePasswordOperandIsHiddenWhateverItsForm) {
  expect_filtered({
      {{"ALTER USER 'bob' PASSWORD 'tiger';"}, "ALTER USER 'bob' PASSWORD '********';"},
      {{"add user \"a\" password \"x\"\"y\", 'b';"}, "add user \"a\" password '********', 'b';"},
      {{"OPEN DATABASE d AS USER 'u' WITH PASSWORD\n\t'pw';"},
       "OPEN DATABASE d AS USER 'u' WITH PASSWORD\n\t'********';"},
      {{"ALTER USER 'a' PASSWORD 12345;"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD -123456;"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD x'41424344';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD ('x');"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD 'se' + 'cret';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD varchar 'x';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD $trim('x');"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD pw; PRINT 'x';"}, "ALTER USER 'a' PASSWORD '********'; PRINT 'x';"},
      {{"ALTER USER 'a' PASSWORD /* new */ 'pw';"}, "ALTER USER 'a' PASSWORD '********';"},
      // The operand ends only outside its brackets, strings and comments.
      {{"ALTER USER 'a' PASSWORD $f('x', 'y'), 'b' PASSWORD 'z';"},
       "ALTER USER 'a' PASSWORD '********', 'b' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD 'p;w' /* ; */ + ';';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"OPEN DATABASE d USER 'u' PASSWORD 'p' FOR UPDATE;"},
       "OPEN DATABASE d USER 'u' PASSWORD '********';"},
      // Split across calls, and typed values in the operand.
      {{"ALTER USER 'a' PASS", "WORD ", "'pw'", ";"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD 'p", "w';"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"ALTER USER 'a' PASSWORD ", "\1", ";"}, "ALTER USER 'a' PASSWORD <hidden item>;"},
      {{"ALTER USER 'a' PASSWORD", "\1", ", ", "\1"}, "ALTER USER 'a' PASSWORD<hidden item>, <item>"},
      {{"ALTER USER 'a' PASSWORD 'x' + ", "\1", ";"}, "ALTER USER 'a' PASSWORD '********';"},
      {{"PRINT 'a'", "\1"}, "PRINT 'a'<item>"},
  });
}

// The mask's quotes must be doubled as often as those around it, or the logged text would no
// longer read as one string. Inside one single-quoted string the mask is ''********'', inside two
// it is ''''********'''', and inside a double-quoted string its quotes stay single.
TEST(SecretFilter, PasswordsInsideStringsAreHiddenForExecute) {
  expect_filtered({
      {{"EXECUTE 'ALTER USER ''a'' PASSWORD ''tiger'';';"},
       "EXECUTE 'ALTER USER ''a'' PASSWORD ''********'';';"},
      {{"EXECUTE \"alter user 'a' password 'x'\";"}, "EXECUTE \"alter user 'a' password '********'\";"},
      {{"s = 'alter user x password ", "''se''+''cret''';"}, "s = 'alter user x password ''********''';"},
      {{"EXECUTE 'EXECUTE ''ALTER USER x PASSWORD ''''s'''';'';';"},
       "EXECUTE 'EXECUTE ''ALTER USER x PASSWORD ''''********'''';'';';"},
      {{"PRINT 'it''s', 'PASSWORD', \"a\"\"b\";"}, "PRINT 'it''s', 'PASSWORD', \"a\"\"b\";"},
  });
}

// The word must stand alone, so PASSWORDS and MYPASSWORD change nothing. In "password, name" the
// comma follows at once, leaving no operand to hide.
TEST(SecretFilter, OnlyTheKeywordOutsideCommentsCounts) {
  expect_filtered({
      {{"PRINT 'PASSWORD', 'a'; /* PASSWORD */ PRINT 'b';"},
       "PRINT 'PASSWORD', 'a'; /* PASSWORD */ PRINT 'b';"},
      {{"PRINT PASSWORDS 'a', MYPASSWORD 'b';"}, "PRINT PASSWORDS 'a', MYPASSWORD 'b';"},
      {{"/* /* PASSWORD */ 'a' */ PRINT 'b';"}, "/* /* PASSWORD */ 'a' */ PRINT 'b';"},
      {{"SELECT password, name FROM t;"}, "SELECT password, name FROM t;"},
  });
}

// In the last case the keyword ends its program, so the 'b' that opens the next one must not be
// taken for its operand.
TEST(SecretFilter, EachProgramStartsAfresh) {
  expect_filtered({
      // An unterminated comment or string ends with its program.
      {{"PRINT 1; /* never closed", "\2", "ALTER USER 'a' PASSWORD 'x';"},
       "PRINT 1; /* never closed|ALTER USER 'a' PASSWORD '********';"},
      {{"PRINT 'never closed", "\2", "ALTER USER 'a' PASSWORD 'x';"},
       "PRINT 'never closed|ALTER USER 'a' PASSWORD '********';"},
      // A string's closing quote held back at the end goes out with the program.
      {{"PRINT 'a'", "\2", "PRINT 'b';"}, "PRINT 'a'|PRINT 'b';"},
      {{"ALTER USER 'a' PASSWORD", "\2", "PRINT 'b';"}, "ALTER USER 'a' PASSWORD|PRINT 'b';"},
  });
}

class SecretInLog : public testing::FileFixture {};

TEST_F(SecretInLog, NoPasswordReachesTheFile) {
  std::string path = cwd_ + "/calls.log";
  ApiLog log;
  ASSERT_EQ(apilog_open(log, 1, path.c_str()), 1);
  // The two passwords take different routes: tiger1 is part of the text, while lion22 comes as a
  // typed value after text that ends in the keyword.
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
  // The hidden value is logged in the same single-quoted form as the masked literal. The text is
  // searched for rather than compared whole because banners with the time come before it.
  EXPECT_NE(text.find("ALTER USER 'bob' PASSWORD '********';\r\n"
                      "ADD USER 'amy' PASSWORD '********';\n/* CLExec */\ngo\n"),
            std::string::npos)
      << text;
  apilog_release(log);
}

}  // namespace
}  // namespace brenvox
