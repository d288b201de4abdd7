/*
 * Checks that whole-file reading accepts a regular file, directly or through a link, and turns
 * away a FIFO, a folder, a missing name and a device.
 */
#include "platform/os/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/os/tests/temp_folder.h"

namespace brenvox::os {
namespace {

using testing::TempFolder;

TEST(RegularFile, ReadsOnlyRegularFilesAndNeverWaits) {
  TempFolder dir;
  std::ofstream(dir / "plain", std::ios::binary) << "two\nlines";
  ASSERT_EQ(::symlink((dir / "plain").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);

  auto plain = read_regular_file(dir / "plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->bytes, "two\nlines");
  auto link = read_regular_file(dir / "link");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->bytes, plain->bytes);
  EXPECT_EQ(link->inode, plain->inode) << "a link names the same file";
  // An inode number is unique only within its device, so both are compared.
  EXPECT_EQ(link->device, plain->device);
  EXPECT_TRUE(is_regular_file(dir / "link"));

  // A FIFO with no writer would block an ordinary open.
  for (const std::string& other : {dir / "fifo", dir / "folder", dir / "missing", std::string("/dev/null")}) {
    // /dev/null opens at once and reads as empty, so only a check of its kind can refuse it.
    EXPECT_FALSE(read_regular_file(other)) << other;
    EXPECT_FALSE(is_regular_file(other)) << other;
  }
}

}  // namespace
}  // namespace brenvox::os
