/*
 * Tests the reading of scripts and the checks on name and location values. Scripts are made either
 * with write_file, which stores the bytes as given, or with write_lines, which goes through
 * file_open and so scrambles "#" names. The value tests pass ownership of each new value to the
 * call under test and look at the raised code when it returns null or 0.
 */
#include "engine/localfiles/script_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/error_codes.h"
#include "engine/base/tests/file_fixture.h"
#include "engine/base/wellknown_files.h"
#include "engine/localfiles/buffered_file.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

class ScriptFileTest : public testing::FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    clear_packed_raise();
  }
  // Writes text into a file through the file built-ins' path (scrambled
  // when the name begins with "#").
  static void write_lines(const char* name, std::initializer_list<std::string> lines) {
    // The empty file is made first, so that the open for writing finds it.
    write_file(name, "");
    BufferedFile f;
    ASSERT_EQ(file_open(kFileByPath, nullptr, name, &f, false, false), 1);
    for (const std::string& line : lines) ASSERT_EQ(file_write_line(&f, line.data(), line.size()), 1);
  }
};

TEST_F(ScriptFileTest, CrLfAndLfScriptsHaveTheSameLines) {
  write_file("lf.dal", "print 1\nprint 2\n\nprint x\n");
  write_file("crlf.dal", "print 1\r\nprint 2\r\n\r\nprint x\r\n");
  std::string lf, crlf;
  ASSERT_EQ(read_script_file("lf.dal", nullptr, &lf), 1);
  ASSERT_EQ(read_script_file("crlf.dal", nullptr, &crlf), 1);
  EXPECT_EQ(lf, "print 1\nprint 2\n\nprint x\n");
  std::string as_lf = crlf;
  // The CR LF script arrives with a lone CR per line, "print 1\rprint 2\r\rprint x\r", so swapping
  // CR for LF is enough to compare the two.
  std::replace(as_lf.begin(), as_lf.end(), '\r', '\n');
  EXPECT_EQ(as_lf, lf);  // one line end per line: the same line numbers
}

TEST_F(ScriptFileTest, ScrambledFilesAreUnscrambledOnlyForExecution) {
  write_lines("#secret.dal", {"print 'hidden'", "print 2"});
  std::string raw = read_file("#secret.dal");
  ASSERT_GE(raw.size(), kScrambleHeaderBytes);
  // A scrambled file starts with the bytes 0 and 1, which the later read by line runs into.
  EXPECT_EQ(raw[0], '\0');
  EXPECT_EQ(raw[1], '\1');
  EXPECT_EQ(raw.find("hidden"), std::string::npos);

  std::string text;
  ASSERT_EQ(read_script_file("#secret.dal", nullptr, &text), 1);
  // The lines end in CR because file_write_line stored CR LF and reading keeps only the first byte
  // of the pair.
  EXPECT_EQ(text, "print 'hidden'\rprint 2\r");
  // A missing name runs its scrambled twin.
  ASSERT_EQ(read_script_file("secret.dal", nullptr, &text), 1);
  EXPECT_EQ(text, "print 'hidden'\rprint 2\r");

  // The file built-ins read it as it is stored.
  BufferedFile f;
  ASSERT_EQ(file_open(kFileByPath, nullptr, "#secret.dal", &f, true, false), 1);
  std::size_t n;
  bool failed;
  const char* first = file_read_line(&f, &n, &failed);
  // An empty line is a non-null pointer with length 0; null would mean the end of the file.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(n, 0u);  // the header's zero byte ends the first line
}

TEST_F(ScriptFileTest, PlainHashFilesAndTwinsWithoutHash) {
  // Written without a scramble header, so the "#" in the name alone must not cause unscrambling.
  write_file("#plain.dal", "print 1\n");
  write_file("other.dal", "print 2\n");
  std::string text;
  ASSERT_EQ(read_script_file("#plain.dal", nullptr, &text), 1);
  EXPECT_EQ(text, "print 1\n");
  // The search for a twin works in this direction too: "#other.dal" does not exist, so other.dal
  // is read.
  ASSERT_EQ(read_script_file("#other.dal", nullptr, &text), 1);
  EXPECT_EQ(text, "print 2\n");
  EXPECT_EQ(read_script_file("missing.dal", nullptr, &text), 0);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kCannotExecuteFile);
}

TEST_F(ScriptFileTest, ScriptInAFolder) {
  write_file("sub/x.dal", "print 3\n");
  std::string text;
  // The folder already ends in its separator, the form execute_location produces.
  ASSERT_EQ(read_script_file("x.dal", "sub\\", &text), 1);
  EXPECT_EQ(text, "print 3\n");
}

TEST_F(ScriptFileTest, StringValueChecks) {
  ValueRecord* v = expect_string_value(value_new_string(SC_VARCHAR, "run.dal  ", -1));
  ASSERT_NE(v, nullptr);
  // The two trailing blanks are zero bytes in the result, so the C string stops after seven
  // characters.
  EXPECT_STREQ(string_value_text(v), "run.dal");
  value_release(v);

  EXPECT_EQ(expect_string_value(value_new_signed(3)), nullptr);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kCharTypeExpected);
  EXPECT_EQ(expect_string_value(value_new_string(SC_VARCHAR, "", 0)), nullptr);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kIllegalNullOrEmpty);
  // A NULL CHAR passes the type check and is refused by is_null; the empty VARCHAR above is
  // refused by its zero count.
  EXPECT_EQ(expect_string_value(value_new_null(type_word_of(SC_CHAR, 4))), nullptr);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kIllegalNullOrEmpty);
}

TEST_F(ScriptFileTest, LocationLimit) {
  std::string out;
  // Exactly at the limit: 254 characters pass and the added separator makes 255, while 255
  // characters are refused.
  std::string ok(254, 'd');
  ASSERT_EQ(execute_location(value_new_string(SC_VARCHAR, ok.c_str(), -1), &out), 1);
  EXPECT_EQ(out, ok + "\\");
  clear_packed_raise();
  std::string too_long(255, 'd');
  EXPECT_EQ(execute_location(value_new_string(SC_VARCHAR, too_long.c_str(), -1), &out), 0);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kLocationTooLong);
  // A location that ends in a slash gets no second separator.
  ASSERT_EQ(execute_location(value_new_string(SC_VARCHAR, "dir/", -1), &out), 1);
  EXPECT_EQ(out, "dir/");
}

}  // namespace
}  // namespace brenvox
