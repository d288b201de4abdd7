/*
 * Tests the folder functions against real folders, each test in a TempFolder of its own. Files are
 * made with plain streams, so that the functions under test meet entries they did not create. The
 * system folder test changes environment variables, which belong to the whole process, and clears
 * or restores them as it goes.
 */
#include "platform/os/dirs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/tests/temp_folder.h"

namespace brenvox::os {
namespace {

using brenvox::testing::TempFolder;

TEST(OsDirs, MakeAndRemove) {
  TempFolder dir;
  EXPECT_EQ(make_dir((dir / "a").c_str()), kOk);
  EXPECT_EQ(make_dir((dir / "a").c_str()), kAlreadyExists);
  // Only the last part of a path is created; a missing parent is an error.
  EXPECT_EQ(make_dir((dir / "x/y").c_str()), kPathNotFound);
  std::ofstream(dir / "a/f") << "x";
  EXPECT_EQ(remove_dir((dir / "a").c_str()), kDirNotEmpty);
  std::remove((dir / "a/f").c_str());
  // Backslashes and a closing separator must be accepted as well.
  EXPECT_EQ(remove_dir((dir.path() + "\\a\\").c_str()), kOk);
  EXPECT_EQ(remove_dir((dir / "a").c_str()), kFileNotFound);
}

TEST(OsDirs, EmptyFolderListsNothingWithoutError) {
  TempFolder dir;
  DirStream stream;
  ASSERT_EQ(stream.open(dir.path().c_str()), kOk);
  DirEntry entry;
  EXPECT_EQ(stream.next(&entry), kNoMoreFiles);
  // Asking again after the end must give the same answer.
  EXPECT_EQ(stream.next(&entry), kNoMoreFiles);
}

TEST(OsDirs, ListingGivesFilesAndFolders) {
  TempFolder dir;
  std::ofstream(dir / "file.txt") << "x";
  ASSERT_EQ(make_dir((dir / "Folder").c_str()), kOk);
  DirStream stream;
  ASSERT_EQ(stream.open((dir.path() + "\\").c_str()), kOk);
  std::vector<std::string> seen;
  DirEntry entry;
  while (stream.next(&entry) == kOk)
    seen.push_back(entry.name + (entry.is_directory ? "/" : ""));
  // Folders are listed in no set order, so the names are sorted before comparing. "Folder/" comes
  // first because capitals sort before small letters.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Folder/", "file.txt"}));
  DirStream missing;
  EXPECT_EQ(missing.open((dir / "none").c_str()), kPathNotFound);
}

TEST(OsDirs, SystemDirectoryFromTheEnvironment) {
  TempFolder dir;
  std::string wanted = dir / "sys/brenvox-here";
  ::setenv("BRENVOX_SYSTEM_DIR", wanted.c_str(), 1);
  std::string got;
  ASSERT_EQ(system_dir(&got), kOk);
  EXPECT_EQ(got, wanted);
  struct stat st;
  ASSERT_EQ(::stat(wanted.c_str(), &st), 0);
  // The folder and its missing parent were created by the call, and the folder must be open to its
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::unsetenv("BRENVOX_SYSTEM_DIR");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // BRENVOX_SYSTEM_DIR was cleared above, so the answer now has to follow XDG_DATA_HOME.
  ASSERT_EQ(system_dir(&got), kOk);
  EXPECT_EQ(got, dir / "data/brenvox");
  ::unsetenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ASSERT_EQ(system_dir(&got), kOk);
  EXPECT_EQ(got, dir / "home/.local/share/brenvox");
  ::setenv("HOME", home.c_str(), 1);
}

TEST(OsDirs, CurrentAndTemporaryFolders) {
  std::string cwd;
  ASSERT_EQ(current_dir(&cwd), kOk);
  // Only the form can be checked, as the folder the tests run in is not known.
  EXPECT_EQ(cwd.front(), '/');
  EXPECT_FALSE(temp_dir().empty());
}

}  // namespace
}  // namespace brenvox::os
