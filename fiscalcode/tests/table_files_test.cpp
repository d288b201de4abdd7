/*
 * Checks the life of the extracted municipality table on a real disk: a folder of its own is made
 * under the first usable base folder, the resource is written into it, and both are gone once the
 * TableFiles object ends. The tests work under TestFolder directories and look at them directly,
 * so inner scopes are used where the clean-up itself has to be observed.
 */
#include "fiscalcode/table_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fiscalcode/resources.h"
#include "fiscalcode/tests/test_folder.h"

namespace brenvox::nerbal {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TestFolder;

std::size_t entries(const std::string& dir) {
  // Counts the direct children without descending; 0 means the folder exists but is empty.
  return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

mode_t mode_of(const std::string& path) {
  // lstat does not follow a symbolic link, so a link in place of the file would show its own mode.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(TableFiles, TheTableFileIsWrittenToAPrivateFolderAndRemovedAtTheEnd) {
  TestFolder tmp;
  std::string folder;
  {
    TableFiles files(tmp.path());
    files.ExtractResource(kTableFileName, kMunicipalityTableResource);
    folder = files.TempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.rfind(tmp.path() + "/nerbal-", 0), 0u) << folder;
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(files.TablePath(), folder + "nerbal.cod");
    EXPECT_TRUE(TableFiles::FileExists(files.TablePath()));
    EXPECT_EQ(mode_of(files.TablePath()), 0600u);
    EXPECT_EQ(read_file(files.TablePath()), HtmlResource(kMunicipalityTableResource));

    files.DeleteTableFile();
    EXPECT_FALSE(TableFiles::FileExists(files.TablePath()));
    files.DeleteTableFile();  // nothing left to delete
    // Written once more so that the destructor has a file as well as a folder to remove.
    files.ExtractResource(kTableFileName, kMunicipalityTableResource);
  }
  EXPECT_EQ(entries(tmp.path()), 0u);
}

TEST(TableFiles, EveryRunGetsItsOwnFolder) {
  TestFolder tmp;
  TableFiles a(tmp.path()), b(tmp.path());
  EXPECT_NE(a.TempFolder(), b.TempFolder());
}

TEST(TableFiles, FallsBackToTheProgramsFolder) {
  TestFolder program;
  {
    // The first base folder does not exist, so the second one is used.
    TableFiles files(program / "no-such-folder", program.path());
    files.ExtractResource(kTableFileName, kMunicipalityTableResource);
    EXPECT_EQ(files.TempFolder().rfind(program.path() + "/nerbal-", 0), 0u);
    EXPECT_TRUE(TableFiles::FileExists(files.TablePath()));
  }
  EXPECT_EQ(entries(program.path()), 0u);
}

TEST(TableFiles, WritesOnlyPlainNamesInsideItsFolder) {
  TestFolder tmp;
  TableFiles files(tmp.path());
  // Both names would lead out of the folder; neither may leave anything behind.
  files.ExtractResource("../escaped", kMunicipalityTableResource);
  files.ExtractResource("..", kMunicipalityTableResource);
  EXPECT_FALSE(fs::exists(tmp / "escaped"));
  EXPECT_EQ(entries(files.TempFolder()), 0u);
}

TEST(TableFiles, NoFolderMeansNoFileAndNoError) {
  TestFolder tmp;
  TableFiles files(tmp / "missing", tmp / "missing-too");
  files.ExtractResource(kTableFileName, kMunicipalityTableResource);
  EXPECT_EQ(files.TempFolder(), "");
  EXPECT_EQ(files.TablePath(), "");
  EXPECT_FALSE(TableFiles::FileExists(files.TablePath()));
  files.DeleteTableFile();
}

}  // namespace
}  // namespace brenvox::nerbal
