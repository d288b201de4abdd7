/*
 * Exercises the file clipboard and the choice of its default path on real files. Each test gets a
 * fresh folder under /tmp, and the environment is pointed at it, so the user's own clipboard file
 * is not touched.
 */
#include "platform/clipboard/file_clipboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brenvox {
namespace {

namespace fs = std::filesystem;

class FileClipboardTest : public ::testing::Test {
 protected:
  // The variable is cleared because default_clipboard_path prefers it to XDG_RUNTIME_DIR, and one
  // test leaves it set.
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/clipboard-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    ::unsetenv("BRENVOX_CLIPBOARD_FILE");
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // lstat describes a link itself instead of its target; the mask drops the file type bits.
  mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  }

  std::string dir_;
};

TEST_F(FileClipboardTest, KeepsTextUntilClearedAndTheFileIsPrivate) {
  FileClipboard clipboard(dir_ + "/clip");
  EXPECT_EQ(clipboard.get_text(), std::nullopt);
  ASSERT_TRUE(clipboard.set_text("VRDNNA60C45I138E"));
  // A second object on the same path proves that the text travels through the file, not through
  // memory.
  EXPECT_EQ(FileClipboard(dir_ + "/clip").get_text(), "VRDNNA60C45I138E");
  EXPECT_EQ(mode_of(dir_ + "/clip"), 0600u);
  // A single byte above 0x7F at the end is not valid UTF-8 and must come back unchanged.
  ASSERT_TRUE(clipboard.set_text("citt\xE0"));
  EXPECT_EQ(clipboard.get_text(), "citt\xE0");
  ASSERT_TRUE(clipboard.clear());
  EXPECT_EQ(clipboard.get_text(), std::nullopt);
  // Clearing again succeeds because a file that is already gone counts as cleared.
  EXPECT_TRUE(clipboard.clear());
  // An empty folder also shows that neither set_text left its temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
}

TEST_F(FileClipboardTest, TheVariableNamesTheFile) {
  ::setenv("BRENVOX_CLIPBOARD_FILE", (dir_ + "/named").c_str(), 1);
  EXPECT_EQ(default_clipboard_path(), dir_ + "/named");
  ASSERT_TRUE(make_headless_clipboard()->set_text("x"));
  EXPECT_TRUE(fs::exists(dir_ + "/named"));
}

TEST_F(FileClipboardTest, DefaultIsInAPrivateUserFolder) {
  std::string folder = dir_ + "/brenvox-" + std::to_string(::geteuid());
  EXPECT_EQ(default_clipboard_path(), folder + "/clipboard");
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(default_clipboard_path(), folder + "/clipboard");  // an existing one is reused
}

TEST_F(FileClipboardTest, RefusesAFolderOthersCouldHavePrepared) {
  std::string folder = dir_ + "/brenvox-" + std::to_string(::geteuid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, for example to 0755 with 022, so the open mode is set
  // explicitly.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(default_clipboard_path(), "");
  EXPECT_FALSE(make_headless_clipboard()->set_text("x"));

  fs::remove(folder);
  ASSERT_EQ(::mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
  // The link's target is a private folder of this user, so only the link itself can cause the
  // refusal.
  fs::create_directory_symlink(dir_ + "/elsewhere", folder);
  EXPECT_EQ(default_clipboard_path(), "");
}

}  // namespace
}  // namespace brenvox
