/*
 * Tests the API log by driving its public calls and comparing the resulting file with expected
 * text. A typical test opens a log on path_, adds program text, typed values and call notes, then
 * reads the file back through body(), which checks the two start banners and strips them. The
 * fixture holds the log and its path for all tests and releases the log in TearDown. Because a log
 * file is appended to, a test that wants a fresh one must release the log and remove the file
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/apilog/api_log.h"
#include "engine/base/tests/file_fixture.h"
#include "engine/values/format_params.h"
#include "engine/values/litcalc.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// Matches text at pos against pattern, where '#' stands for one or more
// digits; advances pos past the match.
bool match_at(const std::string& text, std::size_t* pos, const std::string& pattern) {
  std::size_t i = *pos;
  for (char p : pattern) {
    if (p != '#') {
      if (i >= text.size() || text[i] != p) return false;
      ++i;
      continue;
    }
    // The run of digits is taken greedily, so "#/#" matches "12/31" with 12 and 31, but a pattern
    // with a digit right after '#' could never match.
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == start) return false;
  }
  *pos = i;
  return true;
}

// The date and time differ from run to run, so '#' stands in for their numbers while the rest must
// match exactly.
const char kBanners[] =
    "/* *** #/#/# #:#:#.# *** LIBRARY STARTED */\n"
    "/* *** #/#/# #:#:#.# *** LOG INITIALIZED - CLinit. */\n";

class ApiLogTest : public testing::FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    path_ = cwd_ + "/calls.log";
    // Starting from the default format keeps expected text such as 7.25 independent of a format
    // set earlier in the process.
    FormatParameterBlock format;
    format_params_defaults(format);
    set_running_format(format);
  }
  void TearDown() override {
    apilog_release(log_);
    FileFixture::TearDown();
  }

  // Opens the named log and returns what follows the two banner lines.
  void open_named() { ASSERT_EQ(apilog_open(log_, 1, path_.c_str()), 1); }
  // A failed match leaves pos at 0, so the whole file is then returned. The check is an EXPECT
  // because gtest's ASSERT macros need a function that returns void.
  std::string body() {
    std::string all = read_file(path_);
    std::size_t pos = 0;
    EXPECT_TRUE(match_at(all, &pos, kBanners)) << all;
    return all.substr(pos);
  }
  // Takes ownership of v: it is freed here after logging, so callers can pass a new value directly
  // and must not use it again.
  void item(ValueRecord* v) {
    apilog_item(log_.get(), v);
    value_free(v);
  }

  ApiLog log_;
  std::string path_;
};

TEST_F(ApiLogTest, SendItemsExecAndGetErrReadAsAScript) {
  open_named();
  apilog_write(log_.get(), "PRINT 1;\nPRINT ", -1, false);
  item(value_new_string(SC_VARCHAR, "a\"c", -1));
  apilog_write(log_.get(), ", ", -1, false);
  std::uint8_t bytes[] = {0x0A, 0x1B, 0xFF};
  ValueRecord* binary = value_new(make_type_word(DAL_VARBINARY, 3, 0));
  // The length count takes up the first two bytes of the value, which is why the three data bytes
  // are copied to offset 2.
  set_counted_length(binary->data(), 3);
  std::memcpy(binary->data() + 2, bytes, 3);
  item(binary);
  apilog_write(log_.get(), ", ", -1, false);
  item(value_new_null(make_type_word(DAL_DECIMAL, 5, 2)));
  apilog_write(log_.get(), ";\n", -1, false);
  apilog_exec(log_.get());
  apilog_get_err(log_.get(), -12217, 0);
  // Line ends inside the submitted text come out as "\r\n", while the log's own lines, such as the
  // one after CLExec, end in a plain "\n".
  EXPECT_EQ(body(),
            "PRINT 1;\r\nPRINT \"a\"\"c\", 0x0A1BFF, $NULL /* TYPE: 16. */;\r\n"
            "/* CLExec */\ngo\n/* CLGetErr: (-12217, 0) */\n");
}

TEST_F(ApiLogTest, ValuesOfEveryKind) {
  open_named();
  ValueRecord* text = value_new_string(SC_VARCHAR, "7.25", -1);
  // The conversion is given a copy, so text remains to be freed separately at the end of the test.
  ValueRecord* decimal = value_convert(make_type_word(DAL_DECIMAL, 5, 2), value_copy(text));
  item(decimal);
  apilog_write(log_.get(), " ", -1, false);
  item(value_new_signed(-42));
  apilog_write(log_.get(), " ", -1, false);
  item(value_new_string(SC_VARCHAR, "two\nlines", -1));  // a line end inside a string
  apilog_write(log_.get(), " ", -1, false);
  ValueRecord* chars = value_new(make_type_word(DAL_CHAR, 4, 0));
  std::memcpy(chars->data(), "ab", 2);  // zero padded: the blanks of a CHAR
  item(chars);
  apilog_write(log_.get(), " ", -1, false);
  item(value_new_long(false));
  value_free(text);
  // The last value is of a type that the log does not spell out, so a comment with its type number
  // appears in place of a literal.
  EXPECT_EQ(body(), "7.25 -42 \"two\r\nlines\" \"ab  \" /* ITEM TYPE: 20?! */");
}

TEST_F(ApiLogTest, LongLinesBreakAfterABlankPastColumn100OutsideStrings) {
  open_named();
  std::string text;
  for (int i = 0; i < 30; ++i) text += "abcdefghi ";  // 300 characters
  apilog_write(log_.get(), text.c_str(), -1, false);
  std::string out = body();
  // Column 101 is the blank after the eleventh word; the next break comes
  // 100 characters later.
  EXPECT_EQ(out.substr(0, 111), text.substr(0, 110) + "\n");
  // The 300 characters gain two breaks: one at index 110 and one at 221, after another 110
  // characters. The remaining 80 are too few for a third.
  EXPECT_EQ(out.size(), 302u);
  EXPECT_EQ(out[221], '\n');

  // Inside a string no line is broken.
  apilog_release(log_);
  // Without the removal the second log would be appended to the first, and body() would also
  // return the earlier text.
  std::filesystem::remove(path_);
  open_named();
  std::string quoted = "PRINT '" + text + "';";
  apilog_write(log_.get(), quoted.c_str(), -1, true);
  EXPECT_EQ(body(), quoted + "\n");
}

TEST_F(ApiLogTest, ZeroBytesBecomeBlanks) {
  open_named();
  // The explicit length of 3 carries the text past its zero byte; -1 is passed elsewhere for
  // zero-terminated text.
  apilog_write(log_.get(), std::string("a\0b", 3).c_str(), 3, false);
  EXPECT_EQ(body(), "a b");
}

TEST_F(ApiLogTest, SessionLogIsAPrivateFileByNumber) {
  ASSERT_EQ(apilog_open(log_, 3, nullptr), 1);
  EXPECT_FALSE(log_->named);
  path_ = log_->path;
  EXPECT_EQ(std::filesystem::path(path_).filename(), "apilog.3");
  EXPECT_EQ(path_.rfind(sys_, 0), 0u) << path_;
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  apilog_write(log_.get(), "PRINT 2;", -1, true);
  EXPECT_EQ(body(), "PRINT 2;\n");

  // Turning it on again starts a new record on the same file.
  ASSERT_EQ(apilog_open(log_, 3, nullptr), 1);
  EXPECT_EQ(log_->path, path_);
  EXPECT_NE(read_file(path_).find("PRINT 2;\n/* ***"), std::string::npos);
}

// Getting back the same record and an empty body shows that the second call neither replaced the
// log nor wrote another pair of banners.
TEST_F(ApiLogTest, NamedLogStaysWhenTurnedOnWithoutName) {
  open_named();
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ApiLogRecord* before = log_.get();
  ASSERT_EQ(apilog_open(log_, 1, nullptr), 1);
  EXPECT_EQ(log_.get(), before);
  EXPECT_EQ(body(), "");
}

TEST_F(ApiLogTest, ExistingNamedFileIsAppendedUnwritableOneRefused) {
  write_file(path_, "earlier\n");
  open_named();
  // rfind with start position 0 can match at the beginning alone, so this is a test for a prefix.
  EXPECT_EQ(read_file(path_).rfind("earlier\n/* ***", 0), 0u);

  apilog_release(log_);
  std::string locked = cwd_ + "/locked.log";
  write_file(locked, "");
  ::chmod(locked.c_str(), 0400);
  // Root may write despite mode 0400, so the refusal can be checked only for other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(apilog_open(log_, 1, locked.c_str()), 0);
    EXPECT_EQ(log_, nullptr);
  }
  EXPECT_EQ(apilog_open(log_, 1, (cwd_ + "/no/such/folder.log").c_str()), 0);
  EXPECT_EQ(log_, nullptr);
}

TEST_F(ApiLogTest, ALinkInPlaceOfTheFileIsRefused) {
  const std::string victim = cwd_ + "/victim.txt", link = cwd_ + "/linked.log";
  write_file(victim, "keep\n");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  EXPECT_EQ(apilog_open(log_, 1, link.c_str()), 0);
  EXPECT_EQ(log_, nullptr);

  // A link planted after the log was opened is not followed either.
  open_named();
  std::filesystem::remove(path_);
  ASSERT_EQ(::symlink(victim.c_str(), path_.c_str()), 0);
  apilog_write(log_.get(), "PRINT 1;", -1, true);
  EXPECT_EQ(read_file(victim), "keep\n");
}

TEST_F(ApiLogTest, AWriteThatCannotReachTheFileIsDropped) {
  std::string folder = cwd_ + "/gone";
  std::filesystem::create_directories(folder);
  path_ = folder + "/calls.log";
  open_named();
  // With the folder gone, the calls below must return normally and must not bring the file back.
  std::filesystem::remove_all(folder);
  apilog_write(log_.get(), "PRINT 1;", -1, true);
  item(value_new_signed(5));
  apilog_exec(log_.get());
  EXPECT_FALSE(exists(path_));
}

}  // namespace
}  // namespace brenvox
