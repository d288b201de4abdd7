/*
 * Runs a listing from dir_open through dir_next to dir_close over real folders: an empty one, a
 * filled one and one that is absent. dir_next answers 0 when nothing is left, and the tests look
 * at the SysError to confirm that this was a plain end.
 */
#include "engine/base/dir_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/tests/file_fixture.h"

namespace brenvox {
namespace {

class DirListingTest : public testing::FileFixture {};

TEST_F(DirListingTest, EmptyFolderGivesNoEntriesAndNoError) {
  std::filesystem::create_directory("empty");
  DirListing listing;
  ASSERT_EQ(dir_open("empty", &listing, 0), 0);
  EXPECT_EQ(listing.entry_count, 0u);
  SysError error = 99;
  char name[64];
  int is_file = -1;
  EXPECT_EQ(dir_next(&listing, &is_file, name, sizeof name, &error), 0);
  EXPECT_EQ(error, 0);
  dir_close(&listing);
  // A second close of the same listing has to be harmless.
  dir_close(&listing);
}

TEST_F(DirListingTest, EntriesWithKindsNamesAndTimes) {
  write_file("top/file.txt", "x");
  write_file("top/Sub/inner.txt", "y");
  write_file("top/" + std::string(80, 'n'), "z");
  DirListing listing;
  ASSERT_EQ(dir_open("top\\", &listing, kDirCreationTimes | kDirWriteTimes), 0);
  EXPECT_EQ(listing.entry_count, 3u);
  std::map<std::string, int> seen;
  char name[64];
  int is_file;
  SysError error;
  for (;;) {
    // The listing already holds the time of the entry that the coming dir_next call returns, so it
    // is read before that call moves on.
    std::int64_t time = listing.time;
    if (!dir_next(&listing, &is_file, name, sizeof name, &error)) break;
    EXPECT_GT(time, 0) << name;
    seen[name] = is_file;
  }
  EXPECT_EQ(error, 0);
  // The name of 80 characters comes back cut to 63, which with the terminator fills name[64].
  std::map<std::string, int> expected{{"file.txt", 1}, {"Sub", 0}, {std::string(63, 'n'), 1}};
  EXPECT_EQ(seen, expected);
  dir_close(&listing);
}

TEST_F(DirListingTest, MissingFolderIsAnError) {
  DirListing listing;
  EXPECT_EQ(dir_open("absent", &listing, 0), 3);
  SysError error;
  EXPECT_EQ(dir_next(&listing, nullptr, nullptr, 0, &error), 0);
}

}  // namespace
}  // namespace brenvox
