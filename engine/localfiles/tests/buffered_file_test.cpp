/*
 * Exercises the buffered file calls against real files made by the fixture: reading and writing by
 * line, access by position, truncation, and the errors raised by a failed open. Contents are
 * prepared with write_file and checked with read_file, so both sides of a BufferedFile are
 * compared with the bytes on disk. A test passes true as the fifth argument of file_open when it
 * only reads and false when it writes.
 */
#include "engine/localfiles/buffered_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/tests/file_fixture.h"
#include "engine/base/wellknown_files.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {
namespace {

class BufferedFileTest : public testing::FileFixture {
 protected:
  // The last raise is state that outlives a call, and some tests expect it to be 0, so each test
  // starts with it cleared.
  void SetUp() override {
    FileFixture::SetUp();
    clear_packed_raise();
  }
  // Collects lines until the null at the end. The null alone could also mean a read error, hence
  // the check of failed after the loop.
  static std::vector<std::string> lines_of(BufferedFile* f) {
    std::vector<std::string> out;
    std::size_t n = 0;
    bool failed = false;
    while (const char* line = file_read_line(f, &n, &failed)) out.emplace_back(line, n);
    EXPECT_FALSE(failed);
    return out;
  }
};

TEST_F(BufferedFileTest, LinesKeepOneLineEndByteWhateverTheirForm) {
  std::string big(1000, 'x');
  // The explicit length 4 keeps the zero byte inside the string. That byte ends a line but is not
  // kept, so "a\0b\n" reads as "a" and "b\n", while CR LF is reduced to its CR.
  write_file("in.txt", std::string("lf\ncr\rcrlf\r\n") + big + "\n" + std::string("a\0b\n", 4) + "last");
  BufferedFile f;
  ASSERT_EQ(file_open(kFileByPath, nullptr, "in.txt", &f, true, false), 1);
  std::vector<std::string> want = {"lf\n", "cr\r", "crlf\r", big + "\n", "a", "b\n", "last"};
  EXPECT_EQ(lines_of(&f), want);
  std::size_t n;
  bool failed;
  EXPECT_EQ(file_read_line(&f, &n, &failed), nullptr);  // still at the end
}

TEST_F(BufferedFileTest, WrittenLinesEndInCrLfAndCrossBufferBoundaries) {
  write_file("out.txt", "");
  {
    BufferedFile f;
    ASSERT_EQ(file_open(kFileByPath, nullptr, "out.txt", &f, false, false), 1);
    for (int i = 0; i < 1000; ++i) {
      std::string line = "line " + std::to_string(i);
      ASSERT_EQ(file_write_line(&f, line.data(), line.size()), 1);
    }
    // The lines come to 9,890 bytes: 10 of 8, 90 of 9 and 900 of 10, line ends included.
    EXPECT_GT(file_size(&f), 4096);
  }
  std::string text = read_file("out.txt");
  EXPECT_EQ(text.substr(0, 14), "line 0\r\nline 1");
  BufferedFile f;
  ASSERT_EQ(file_open(kFileByPath, nullptr, "out.txt", &f, true, false), 1);
  std::vector<std::string> lines = lines_of(&f);
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines[999], "line 999\r");
}

// Reading "one" leaves the position at byte 5, and the write must start there however much was
// buffered. The 12 bytes that followed give way to "2\r\n", leaving 8 of the original 17.
TEST_F(BufferedFileTest, WritingAfterReadingReplacesTheRest) {
  write_file("f.txt", "one\r\ntwo\r\nthree\r\n");
  {
    BufferedFile f;
    ASSERT_EQ(file_open(kFileByPath, nullptr, "f.txt", &f, false, false), 1);
    std::size_t n;
    bool failed;
    ASSERT_NE(file_read_line(&f, &n, &failed), nullptr);
    ASSERT_EQ(file_write_line(&f, "2", 1), 1);
  }
  EXPECT_EQ(read_file("f.txt"), "one\r\n2\r\n");
}

TEST_F(BufferedFileTest, PositionedAccessSizeAndTruncation) {
  write_file("b.bin", "");
  BufferedFile f;
  ASSERT_EQ(file_open(kFileByPath, nullptr, "b.bin", &f, false, false), 1);
  ASSERT_EQ(file_write_at(&f, "abc", 3, -1), 1);
  ASSERT_EQ(file_write_at(&f, "def", 3, -1), 1);  // continues at the current position
  // Overwrites the b in place, giving "aXcdef", so the size stays 6.
  ASSERT_EQ(file_write_at(&f, "X", 1, 1), 1);
  EXPECT_EQ(file_size(&f), 6);
  char buf[16];
  std::int32_t count = 4;
  ASSERT_EQ(file_read_at(&f, buf, &count, 0), 1);
  EXPECT_EQ(std::string(buf, 4), "aXcd");
  // count is the room on entry and the bytes read on return, so it is set again before each read.
  count = 10;
  ASSERT_EQ(file_read_at(&f, buf, &count, -1), 1);  // the rest from the current position
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(count)), "ef");
  count = 10;
  ASSERT_EQ(file_read_at(&f, buf, &count, -1), 1);
  EXPECT_EQ(count, -1);  // at the end: no error
  ASSERT_EQ(file_truncate(&f, 2), 1);
  EXPECT_EQ(file_size(&f), 2);
  // A length beyond the end extends the file with zero bytes, here three.
  ASSERT_EQ(file_truncate(&f, 5), 1);
  EXPECT_EQ(file_size(&f), 5);
  file_close(&f);
  EXPECT_EQ(read_file("b.bin"), std::string("aX\0\0\0", 5));
  EXPECT_EQ(last_packed_raise(), 0);
}

TEST_F(BufferedFileTest, MissingFilesAndOverlongNames) {
  BufferedFile f;
  EXPECT_EQ(file_open(kFileByPath, nullptr, "none.txt", &f, true, false), 0);
  EXPECT_EQ(last_packed_raise(), make_error_word(err::kFileNotFound, 2));
  clear_packed_raise();
  EXPECT_EQ(file_open(kFileConnections, nullptr, "none.def", &f, true, false), 0);
  // Means something only because the raise of the open before was cleared.
  EXPECT_EQ(last_packed_raise(), 0);  // a missing connections file is no error
  std::string longname(kFileNameMax + 1, 'n');
  EXPECT_EQ(file_open(kFileByPath, nullptr, longname.c_str(), &f, true, false), 0);
  EXPECT_EQ(error_code_of(last_packed_raise()), err::kFileNotFound);
}

TEST_F(BufferedFileTest, ErrorMapping) {
  EXPECT_EQ(os_error_to_code(0), 0);
  EXPECT_EQ(os_error_to_code(2), make_error_word(err::kFileNotFound, 2));
  EXPECT_EQ(os_error_to_code(25), make_error_word(err::kWritePastEnd, 25));
  EXPECT_EQ(os_error_to_code(183), make_error_word(err::kFileAlreadyExists, 183));
  EXPECT_EQ(os_error_to_code(5), make_error_word(err::kSystemIo, 5));
}

}  // namespace
}  // namespace brenvox
