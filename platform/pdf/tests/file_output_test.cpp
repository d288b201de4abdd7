/*
 * Runs the replacement on the real file system, once over an existing file and once into a folder
 * that does not exist.
 */
#include "platform/pdf/file_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace brenvox::pdf {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReplaceFileContents, ReplacesWholeAndLeavesNoTemporaryFile) {
  fs::path dir = fs::temp_directory_path() / ("replace-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path target = dir / "out.pdf";
  // The old text is longer than the new, so an overwrite in place that did not truncate would
  // leave a tail and fail the comparison.
  std::ofstream(target) << "old and longer";
  ASSERT_TRUE(replace_file_contents(target.string(), "new"));
  EXPECT_EQ(read(target), "new");
  // The target must be the folder's one entry; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  fs::remove_all(dir);
}

TEST(ReplaceFileContents, MissingFolderFailsAndTouchesNothing) {
  EXPECT_FALSE(replace_file_contents("/nonexistent-folder-x/out.pdf", "x"));
}

}  // namespace
}  // namespace brenvox::pdf
