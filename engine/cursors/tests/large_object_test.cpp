// The page cache and the large-object store: the cache's memory limit and
// write-back, reads past the end, bounded open files, bound files and the
// private temporary folder, including two processes working at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cursors/large_objects.h"
#include "engine/cursors/page_cache.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {
namespace {

namespace fs = std::filesystem;

// Without the i / 251 term the bytes would repeat every 256, and data read from a wrong offset
// could look right. With seed 1, byte 0 is 7 and byte 256 is 8. Different seeds below 256 give
// different first bytes, which tells objects apart.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + i / 251) & 0xFF);
  return bytes;
}

// Uses EXPECT because the ASSERT macros need a function returning void; after a failure the test
// goes on with the handle it got.
std::uint32_t create_object() {
  ErrorCode error = 0;
  const std::uint32_t h = lob_create(error);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(error, 0);
  return h;
}

// The buffer starts as 0xEE so that bytes the read leaves untouched cannot pass for the zeros
// expected past the end of an object.
std::vector<std::uint8_t> read_back(std::uint32_t h, std::uint32_t offset, std::uint32_t n) {
  std::vector<std::uint8_t> out(n, 0xEE);
  EXPECT_EQ(lob_read_range(h, offset, n, out.data()), 0);
  return out;
}

// A file that cannot be opened gives an empty string, which then fails the comparison with the
// expected content.
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cache and the handle table are shared by the whole process, so every test starts from the
// default limit and from handle 1. Some tests rely on that numbering, among them the one that
// expects a file named after handle 1.
class LargeObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_cache_set_limit(kDefaultCacheLimit);
    lob_reset_slots();
  }
  void TearDown() override {
    lob_close_all();
    page_cache_clear();
  }
};

// Pages can be fetched from an object nothing was written to, so filling the cache needs no data.
// The 128th page must push one out: the count stays at 127 and the victim shows that use, not age
// of loading, sets the order.
TEST_F(LargeObjectTest, DefaultLimitHolds127PagesThenEvictsTheLeastRecentlyUsed) {
  const std::uint32_t h = create_object();
  ErrorWord error = 0;
  for (std::uint32_t page = 0; page < 127; ++page) ASSERT_NE(page_cache_get(h, page, error), nullptr);
  EXPECT_EQ(page_cache_page_count(), 127u);
  EXPECT_LT(page_cache_bytes_in_use(), kDefaultCacheLimit);
  // Page 0 is touched again, so page 1 is now the oldest.
  ASSERT_NE(page_cache_get(h, 0, error), nullptr);
  ASSERT_NE(page_cache_get(h, 127, error), nullptr);
  EXPECT_EQ(page_cache_page_count(), 127u);
  EXPECT_TRUE(page_cache_contains(h, 0));
  EXPECT_FALSE(page_cache_contains(h, 1));
  EXPECT_TRUE(page_cache_contains(h, 127));
}

TEST_F(LargeObjectTest, EvictedPageIsWrittenBackWithItsLargestDirtyLength) {
  // Bytes in use stay below the limit, so a limit of three page costs has room for two pages, not
  // three.
  page_cache_set_limit(3 * kCachePageCost);  // room for two pages
  const std::uint32_t h = create_object();
  const auto first = pattern(100, 1);
  const auto second = pattern(10, 2);
  ASSERT_EQ(lob_write_range(h, 0, 100, first.data()), 0);
  // A later, shorter write into the same page must not shorten what is
  // written back.
  ASSERT_EQ(lob_write_range(h, 0, 10, second.data()), 0);
  EXPECT_EQ(page_cache_dirty_length(h, 0), 100u);
  // Two other pages push page 0 out.
  const std::uint32_t other = create_object();
  ErrorWord error = 0;
  ASSERT_NE(page_cache_get(other, 0, error), nullptr);
  ASSERT_NE(page_cache_get(other, 1, error), nullptr);
  // The size and content checks below mean something only once page 0 has left the cache, because
  // then they depend on what was written back.
  ASSERT_FALSE(page_cache_contains(h, 0));
  std::uint32_t size = 0;
  ASSERT_EQ(lob_size(h, size), 0);
  EXPECT_EQ(size, 100u);
  // The second write replaced the first 10 bytes, so the result is 10 bytes of the second pattern
  // followed by bytes 10 to 99 of the first.
  auto expected = first;
  std::copy(second.begin(), second.end(), expected.begin());
  EXPECT_EQ(read_back(h, 0, 100), expected);
}

TEST_F(LargeObjectTest, ReadsAtAndPastTheEndGiveZeros) {
  const std::uint32_t h = create_object();
  const auto bytes = pattern(20000, 3);
  ASSERT_EQ(lob_write_range(h, 0, 20000, bytes.data()), 0);
  std::uint32_t size = 0;
  ASSERT_EQ(lob_size(h, size), 0);
  // Drops the pages the write left behind, so that the ranges below have to be loaded again.
  page_cache_forget(h);
  struct Case {
    std::uint32_t offset, length, real;  // real: bytes of the object in the range
  } cases[] = {{19990, 30, 10}, {20000, 50, 0}, {70000, 16384, 0}, {16380, 8, 8}};
  // A range reaching past the end succeeds and is filled up: 30 bytes from 19990 give the 10 real
  // ones and then 20 zeros. Ranges wholly outside the object give zeros throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const auto got = read_back(h, c.offset, c.length);
    for (std::uint32_t i = 0; i < c.length; ++i)
      ASSERT_EQ(got[i], i < c.real ? bytes[c.offset + i] : 0) << i;
  }
  // Direct reads answer the same way.
  std::vector<std::uint8_t> direct(40, 0xEE);
  // Starts 20 bytes before the end, so index 19 holds the object's last byte and index 20 is the
  // first zero.
  ASSERT_EQ(lob_read(h, 19980, 40, direct.data()), 0);
  EXPECT_EQ(direct[19], bytes[19999]);
  EXPECT_EQ(direct[20], 0);
}

// The object is empty before the write at 50000, so the gap in front of the ten bytes has to read
// as zeros; the 0xEE fill would show if it were left alone.
TEST_F(LargeObjectTest, WritingBeyondTheEndExtendsWithZeros) {
  const std::uint32_t h = create_object();
  const auto bytes = pattern(10, 4);
  ASSERT_EQ(lob_write(h, 50000, 10, bytes.data()), 0);
  std::vector<std::uint8_t> got(50010, 0xEE);
  ASSERT_EQ(lob_read(h, 0, 50010, got.data()), 0);
  for (std::uint32_t i = 0; i < 50000; ++i) ASSERT_EQ(got[i], 0) << i;
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got.begin() + 50000));
}

TEST_F(LargeObjectTest, ValueLargerThanTheCacheRoundTrips) {
  const std::uint32_t h = create_object();
  const auto bytes = pattern(3 * kDefaultCacheLimit + 12345, 5);
  const auto n = static_cast<std::uint32_t>(bytes.size());
  // Written in uneven pieces that straddle pages.
  for (std::uint32_t at = 0; at < n;) {
    // An odd piece size makes the borders of the pieces drift against those of the pages, so pages
    // are filled by parts of several writes. The last piece takes what remains.
    const std::uint32_t piece = std::min<std::uint32_t>(n - at, 40001);
    ASSERT_EQ(lob_write_range(h, at, piece, bytes.data() + at), 0);
    at += piece;
  }
  // The value is over three times the cache limit, so most of it must already have left the cache
  // before it is read back.
  EXPECT_LT(page_cache_bytes_in_use(), kDefaultCacheLimit);
  EXPECT_EQ(read_back(h, 0, n), bytes);
  // The range has to lie inside the object. If the default limit were lowered until three times it
  // plus 12345 fell below 5070000, these iterators would run past the vector.
  EXPECT_EQ(read_back(h, 5000000, 70000), std::vector<std::uint8_t>(bytes.begin() + 5000000, bytes.begin() + 5070000));
}

TEST_F(LargeObjectTest, ForgettingOneObjectKeepsTheOthersPages) {
  const std::uint32_t a = create_object(), b = create_object(), c = create_object();
  ErrorWord error = 0;
  // Objects and pages are loaded out of numerical order, so that forgetting b cannot succeed
  // merely because its pages happen to lie together at one end. Nine pages less the three of b
  // leaves six.
  for (std::uint32_t h : {c, a, b})
    for (std::uint32_t page : {2u, 0u, 1u}) ASSERT_NE(page_cache_get(h, page, error), nullptr);
  page_cache_forget(b);
  EXPECT_EQ(page_cache_page_count(), 6u);
  for (std::uint32_t h : {a, c})
    for (std::uint32_t page : {0u, 1u, 2u}) EXPECT_TRUE(page_cache_contains(h, page));
  EXPECT_FALSE(page_cache_contains(b, 1));
}

// The search for a free handle goes on from the last one given out, so 3 is not reused directly
// after its release but only after 6, 7 and 8. This puts off the moment at which an old handle
// would reach a new object.
TEST_F(LargeObjectTest, HandlesAreTakenRoundRobin) {
  std::vector<std::uint32_t> handles;
  for (int i = 0; i < 5; ++i) handles.push_back(create_object());
  EXPECT_EQ(handles, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  lob_release(3);
  EXPECT_EQ(create_object(), 6u);
  EXPECT_EQ(create_object(), 7u);
  EXPECT_EQ(create_object(), 8u);
  EXPECT_EQ(create_object(), 3u);  // wraps round to the freed one
  EXPECT_EQ(create_object(), 9u);  // the table grows by 8
}

// Creation counts as the first use, so after one lob_add_use it takes two releases to remove the
// object.
TEST_F(LargeObjectTest, UsesAreCountedAndUnknownHandlesRefused) {
  const std::uint32_t h = create_object();
  lob_add_use(h);
  lob_release(h);
  EXPECT_EQ(lob_object_count(), 1u);
  lob_release(h);
  EXPECT_EQ(lob_object_count(), 0u);
  std::uint8_t byte = 0;
  EXPECT_EQ(lob_read(h, 0, 1, &byte), kLobInvalidHandle);
  EXPECT_EQ(lob_write(77, 0, 1, &byte), kLobInvalidHandle);
  EXPECT_EQ(lob_read_range(77, 0, 1, &byte), kLobInvalidHandle);
  lob_add_use(77);  // nothing happens
  const std::uint32_t live = create_object();
  EXPECT_EQ(error_code_of(lob_write_range(live, UINT32_MAX - 1, 4, &byte)), err::kWritePastEnd);
  EXPECT_EQ(error_code_of(lob_write(live, UINT32_MAX, 2, &byte)), err::kWritePastEnd);
  lob_release(77);
}

TEST_F(LargeObjectTest, FortyLiveObjectsShare32FileSlots) {
  page_cache_set_limit(4 * kCachePageCost);  // every read goes to a file
  std::vector<std::uint32_t> handles;
  for (unsigned i = 0; i < 40; ++i) {
    handles.push_back(create_object());
    const auto bytes = pattern(20000, i);
    ASSERT_EQ(lob_write_range(handles.back(), 0, 20000, bytes.data()), 0);
  }
  // The second round returns to objects whose files were closed to make room for others; reopening
  // a file must keep its content.
  for (int round = 0; round < 2; ++round)
    for (unsigned i = 0; i < 40; ++i) {
      EXPECT_EQ(read_back(handles[i], 0, 20000), pattern(20000, i)) << i;
      EXPECT_LE(lob_open_file_count(), kLobFileSlots);
    }
  EXPECT_EQ(lob_open_file_count(), kLobFileSlots);
}

// Both modes are masked with 0777 to leave out the file type bits. The file name is built from
// handle 1, which the fixture's reset guarantees, and the direct write ensures that the file
// exists when it is looked at. Releasing the object removes its file; closing everything removes
// the folder too, even with an object still live.
TEST_F(LargeObjectTest, TemporaryFilesArePrivateAndRemovedAtStop) {
  const std::uint32_t h = create_object();
  const auto bytes = pattern(100, 6);
  ASSERT_EQ(lob_write(h, 0, 100, bytes.data()), 0);
  const fs::path folder = lob_private_folder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const fs::path file = folder / "A0000001.tmp";
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  lob_release(h);
  EXPECT_FALSE(fs::exists(file));
  create_object();
  lob_close_all();
  EXPECT_FALSE(fs::exists(folder));
}

class BoundFileTest : public LargeObjectTest {
 protected:
  void SetUp() override {
    LargeObjectTest::SetUp();
    // mkdtemp writes the chosen name into its argument, so this must be an array and not a pointer
    // to a literal.
    char tmpl[] = "/tmp/lobbindXXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    // Objects are closed before the folder goes, as bound ones have their files in it.
    LargeObjectTest::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Binding leaves the file readable as it is. The first write discards the old content: afterwards
// the file holds the 11 new bytes, not 30000 with the first 11 replaced.
TEST_F(BoundFileTest, BoundFileReadsItsBytesAndFirstWriteStartsAfresh) {
  const fs::path file = dir_ / "logo.bin";
  std::ofstream(file, std::ios::binary) << std::string(30000, 'x');
  const std::uint32_t h = create_object();
  std::uint32_t size = 0;
  ASSERT_EQ(lob_bind_file(h, file.string(), size), 0);
  EXPECT_EQ(size, 30000u);
  EXPECT_EQ(read_back(h, 29990, 10), std::vector<std::uint8_t>(10, 'x'));
  const std::string fresh = "new content";
  ASSERT_EQ(lob_write_range(h, 0, static_cast<std::uint32_t>(fresh.size()),
                            reinterpret_cast<const std::uint8_t*>(fresh.data())),
            0);
  lob_release(h);  // writes the pages back to the named file and keeps it
  EXPECT_EQ(file_text(file), fresh);
}

TEST_F(BoundFileTest, BindingMakesAMissingFileAndUnknownHandlesDoNothing) {
  const fs::path file = dir_ / "out.bin";
  const std::uint32_t h = create_object();
  // Starts at 7 so that the 0 below proves the call has set it.
  std::uint32_t size = 7;
  ASSERT_EQ(lob_bind_file(h, file.string(), size), 0);
  EXPECT_EQ(size, 0u);
  const auto bytes = pattern(40000, 7);
  ASSERT_EQ(lob_write_range(h, 0, 40000, bytes.data()), 0);
  ASSERT_EQ(lob_size(h, size), 0);
  EXPECT_EQ(size, 40000u);
  lob_release(h);
  const std::string text = file_text(file);
  EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), bytes);
  // Binding an unknown handle reports success, unlike reading or writing through one, which gives
  // kLobInvalidHandle. A path in a folder that does not exist is an error.
  EXPECT_EQ(lob_bind_file(99, file.string(), size), 0);
  EXPECT_EQ(lob_bind_file(create_object(), (dir_ / "no" / "such").string(), size) != 0, true);
}

// Runs body in a child process; its exit status is the test's answer.
int in_child(int (*body)()) {
  // The child leaves through _exit, which skips the exit handlers and the rest of the test run
  // inherited from the parent. Its failures cannot reach the parent's test results, hence the
  // status; a child ended by a signal gives 100, apart from the codes the body uses.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(LargeObjectTest, RefusedOpenLowersTheFileLimit) {
  lob_close_all();
  const int status = in_child([] {
    // Only a few descriptors beyond those already open.
    const int spare = ::dup(0);
    ::close(spare);
    // dup returned the lowest free descriptor and the limit is one above the highest allowed, so
    // eight more can be opened: with spare 3 the limit is 11 and 3 to 10 are usable. This happens
    // in a child because a lowered hard limit cannot normally be raised again.
    rlimit limit{static_cast<rlim_t>(spare + 8), static_cast<rlim_t>(spare + 8)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    page_cache_set_limit(4 * kCachePageCost);
    std::vector<std::uint32_t> handles;
    for (unsigned i = 0; i < 20; ++i) {
      ErrorCode error = 0;
      handles.push_back(lob_create(error));
      const auto bytes = pattern(20000, i);
      if (lob_write_range(handles.back(), 0, 20000, bytes.data()) != 0) return 2;
    }
    for (unsigned i = 0; i < 20; ++i) {
      std::vector<std::uint8_t> out(20000);
      if (lob_read_range(handles[i], 0, 20000, out.data()) != 0 || out != pattern(20000, i)) return 3;
    }
    // Refused opens must bring the limit below the normal number of slots without going under its
    // floor, and the reads above must have succeeded regardless.
    if (lob_open_file_limit() >= kLobFileSlots || lob_open_file_limit() < kLobLowestFileLimit) return 4;
    lob_close_all();
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// One byte from fd within the time limit.
bool take_cue(int fd) {
  // Waits at most 30 seconds, so a child that hangs makes the test fail instead of blocking it.
  pollfd ready{fd, POLLIN, 0};
  char cue = 0;
  return ::poll(&ready, 1, 30000) == 1 && ::read(fd, &cue, 1) == 1;
}

TEST_F(LargeObjectTest, TwoProcessesAtOnceDoNotCollide) {
  lob_close_all();
  // Each child says when it has written; both read back only once both have.
  int written[2], go[2];
  ASSERT_EQ(::pipe(written), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  // The seeds differ, so a child that found the other's bytes under the shared handle 1 would exit
  // with 4.
  for (unsigned seed : {11u, 12u}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Both write their handle 1, so the two objects share a handle.
      ErrorCode error = 0;
      const std::uint32_t h = lob_create(error);
      const auto bytes = pattern(50000, seed);
      if (lob_write(h, 0, 50000, bytes.data()) != 0) ::_exit(2);
      if (::write(written[1], "w", 1) != 1 || !take_cue(go[0])) ::_exit(3);
      std::vector<std::uint8_t> out(50000);
      if (lob_read(h, 0, 50000, out.data()) != 0 || out != bytes) ::_exit(4);
      lob_close_all();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // One byte comes from each child. If the first wait runs out, the second is skipped.
  const bool both_written = take_cue(written[0]) && take_cue(written[0]);
  EXPECT_TRUE(both_written);
  // Two bytes for two readers: each child takes one and goes on to read back.
  EXPECT_EQ(::write(go[1], "gg", 2), 2);
  for (int fd : {written[0], written[1], go[0], go[1]}) ::close(fd);
  for (pid_t pid : children) {
    // A child that never reported may be stuck, and waitpid would then block without end.
    if (!both_written) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace
}  // namespace brenvox
