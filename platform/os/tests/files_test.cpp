/*
 * Runs the file calls against real files, each test in a temporary folder of its own that goes
 * away with it. Files are set up and checked largely through plain streams and POSIX calls, so the
 * calls under test do not vouch for themselves. Sharing is tried both from this process and from a
 * probe program, whose exit status carries the system error back.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/tests/temp_folder.h"
#include "platform/os/tests/beside_this_program.h"

extern char** environ;

namespace brenvox::os {
namespace {

using brenvox::testing::TempFolder;

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hides ::open within this namespace, so a raw POSIX open must be written with its colons.
SysError open(const std::string& path, Access access, Handle* handle) {
  return open_file(path.c_str(), access, Disposition::open_existing, kSharedFileMode, handle);
}

// Opens the file in a separate process and answers that open's system error.
int open_in_child(const std::string& path, const char* how) {
  const std::string probe = ::brenvox::testing::beside_this_program(OPEN_PROBE_PATH);
  const char* argv[] = {probe.c_str(), how, path.c_str(), nullptr};
  pid_t pid;
  // posix_spawn answers its error directly instead of setting errno. The -1 for a failed start or
  // a killed child cannot be mistaken for an exit status, which lies in 0..255.
  if (posix_spawn(&pid, probe.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  // Once the child has been waited for, its handle is gone with it and cannot disturb the next
  // open.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OsFiles, CreateNewRefusesAnExistingFile) {
  TempFolder dir;
  Handle h;
  ASSERT_EQ(open_file((dir / "a").c_str(), Access::read_write, Disposition::create_new,
                      kPrivateFileMode, &h), kOk);
  // Closed first, so that the refusal below comes from the file's existence and not from sharing.
  close_file(h);
  EXPECT_EQ(open_file((dir / "a").c_str(), Access::read_write, Disposition::create_new,
                      kPrivateFileMode, &h), kFileExists);
  // h still held the closed handle's value; a failed open must overwrite it.
  EXPECT_EQ(h, kNoHandle);
  EXPECT_EQ(open(dir / "missing", Access::read, &h), kFileNotFound);
  EXPECT_EQ(open(dir / "nofolder/missing", Access::read, &h), kPathNotFound);
  EXPECT_EQ(open(dir.path(), Access::read, &h), kAccessDenied);  // a folder is no file
}

TEST(OsFiles, PrivateFilesAreOwnerOnly) {
  TempFolder dir;
  Handle h;
  ASSERT_EQ(open_file((dir / "p").c_str(), Access::read_write, Disposition::create_new,
                      kPrivateFileMode, &h), kOk);
  close_file(h);
  struct stat st;
  ASSERT_EQ(stat((dir / "p").c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is reading and writing for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(OsFiles, WriterExcludesEveryOtherHandleReadersShare) {
  TempFolder dir;
  std::string path = dir / "shared.dat";
  write_text(path, "data");

  Handle writer;
  ASSERT_EQ(open(path, Access::read_write, &writer), kOk);
  Handle other;
  // A second handle in the same process must be refused as well. Classic fcntl locks belong to the
  // process and would let it through.
  EXPECT_EQ(open(path, Access::read_write, &other), kSharingViolation);
  EXPECT_EQ(open(path, Access::read, &other), kSharingViolation);
  EXPECT_EQ(open_in_child(path, "w"), kSharingViolation);
  EXPECT_EQ(open_in_child(path, "r"), kSharingViolation);
  close_file(writer);

  Handle reader1, reader2;
  ASSERT_EQ(open(path, Access::read, &reader1), kOk);
  EXPECT_EQ(open(path, Access::read, &reader2), kOk);
  EXPECT_EQ(open_in_child(path, "r"), kOk);
  EXPECT_EQ(open_in_child(path, "w"), kSharingViolation);
  EXPECT_EQ(open(path, Access::read_write, &other), kSharingViolation);
  close_file(reader1);
  close_file(reader2);

  EXPECT_EQ(open_in_child(path, "w"), kOk);  // free again once all are closed
}

TEST(OsFiles, ByteLocksConflictBetweenHandles) {
  TempFolder dir;
  std::string path = dir / "locked.dat";
  write_text(path, "data");
  Handle a, b;
  ASSERT_EQ(open(path, Access::read, &a), kOk);
  ASSERT_EQ(open(path, Access::read, &b), kOk);
  // Shared locks from read-only handles coexist.
  EXPECT_EQ(lock_range(a, 0, 2), kOk);
  EXPECT_EQ(lock_range(b, 0, 2), kOk);
  close_file(a);
  close_file(b);

  // The share mode keeps a second writer out, so the competing handle comes
  // from a program that opens the file without one.
  Handle w;
  // Opens only because both readers are closed: one left open would make this a sharing violation.
  ASSERT_EQ(open(path, Access::read_write, &w), kOk);
  EXPECT_EQ(lock_range(w, 0, 2), kOk);
  // The raw descriptor passes as a Handle of its own, with a separate open of the same file.
  int raw = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(raw, 0);
  EXPECT_EQ(lock_range(raw, 0, 2), kLockViolation);
  // Offset 0 with length 2 covers bytes 0 and 1, so a range from 2 does not touch it.
  EXPECT_EQ(lock_range(raw, 2, 2), kOk);  // bytes outside the range are free
  EXPECT_EQ(unlock_range(w, 0, 2), kOk);
  EXPECT_EQ(lock_range(raw, 0, 2), kOk);
  ::close(raw);
  close_file(w);
}

TEST(OsFiles, ReadWriteSeekSizeAndEnd) {
  TempFolder dir;
  Handle h;
  ASSERT_EQ(open_file((dir / "f").c_str(), Access::read_write, Disposition::create_new,
                      kSharedFileMode, &h), kOk);
  std::size_t done = 0;
  ASSERT_EQ(write_file(h, "0123456789", 10, &done), kOk);
  EXPECT_EQ(done, 10u);
  std::uint64_t size = 0;
  ASSERT_EQ(file_size(h, &size), kOk);
  EXPECT_EQ(size, 10u);

  std::int64_t pos = -1;
  ASSERT_EQ(seek_file(h, 4, Whence::begin, &pos), kOk);
  EXPECT_EQ(pos, 4);
  char buf[16] = {};
  // Sixteen bytes are asked for from offset 4 of 10, so six come back, and that is no error.
  ASSERT_EQ(read_file(h, buf, sizeof buf, &done), kOk);
  EXPECT_EQ(std::string(buf, done), "456789");  // short only at the end

  ASSERT_EQ(seek_file(h, 6, Whence::begin, nullptr), kOk);
  // The file is cut at the current position, so the seek to 6 decides the new size.
  ASSERT_EQ(set_end_of_file(h), kOk);
  ASSERT_EQ(file_size(h, &size), kOk);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(seek_file(h, -1, Whence::begin, nullptr), kInvalidParameter);
  EXPECT_EQ(flush_file(h), kOk);
  close_file(h);
  EXPECT_EQ(read_text(dir / "f"), "012345");
}

TEST(OsFiles, RenameNeverReplaces) {
  TempFolder dir;
  write_text(dir / "old", "old");
  write_text(dir / "target", "target");
  EXPECT_EQ(rename_file((dir / "old").c_str(), (dir / "target").c_str()), kAlreadyExists);
  EXPECT_EQ(read_text(dir / "target"), "target");
  EXPECT_EQ(read_text(dir / "old"), "old");
  EXPECT_EQ(rename_file((dir / "old").c_str(), (dir / "new").c_str()), kOk);
  EXPECT_EQ(read_text(dir / "new"), "old");
  // The earlier rename took the name old away.
  EXPECT_EQ(rename_file((dir / "old").c_str(), (dir / "other").c_str()), kFileNotFound);
}

TEST(OsFiles, ReplaceTakesARegularFilesPlaceAndRefusesALinkOrAFolder) {
  TempFolder dir;
  write_text(dir / "new", "new");
  write_text(dir / "old", "old");
  EXPECT_EQ(replace_file((dir / "new").c_str(), (dir / "old").c_str()), kOk);
  EXPECT_EQ(read_text(dir / "old"), "new");
  // Nothing is at moved yet: the replace then works as a plain rename.
  EXPECT_EQ(replace_file((dir / "old").c_str(), (dir / "moved").c_str()), kOk);
  EXPECT_EQ(read_text(dir / "moved"), "new");

  write_text(dir / "precious", "precious");
  ASSERT_EQ(::symlink((dir / "precious").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  for (const char* place : {"link", "folder"}) {
    EXPECT_EQ(replace_file((dir / "moved").c_str(), (dir / place).c_str()), kAccessDenied) << place;
    // A refusal must leave the source in place, and the next round uses it again.
    EXPECT_EQ(read_text(dir / "moved"), "new") << place;
  }
  struct stat st;
  // lstat looks at the link itself; stat would follow it and show a regular file.
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_text(dir / "precious"), "precious");
}

TEST(OsFiles, BackslashesSeparateFoldersNamesKeepTheirCase) {
  TempFolder dir;
  std::string windows_style = dir.path() + "\\Sub";
  ASSERT_EQ(::mkdir((dir / "Sub").c_str(), 0700), 0);
  write_text(dir / "Sub/Name.txt", "x");
  Handle h;
  EXPECT_EQ(open(windows_style + "\\Name.txt", Access::read, &h), kOk);
  close_file(h);
  EXPECT_EQ(open(windows_style + "\\NAME.TXT", Access::read, &h), kFileNotFound);
  EXPECT_EQ(delete_file((windows_style + "\\Name.txt").c_str()), kOk);
  EXPECT_EQ(delete_file((windows_style + "\\Name.txt").c_str()), kFileNotFound);
  // The folder is empty by now, so only its kind can be the reason for the refusal.
  EXPECT_EQ(delete_file((dir / "Sub").c_str()), kAccessDenied);  // a folder is no file
}

TEST(OsFiles, PathInfo) {
  TempFolder dir;
  write_text(dir / "f", "x");
  PathInfo info;
  ASSERT_EQ(path_info((dir / "f").c_str(), &info), kOk);
  EXPECT_FALSE(info.is_directory);
  EXPECT_GT(info.written, 0);
  EXPECT_GT(info.created, 0);
  ASSERT_EQ(path_info(dir.path().c_str(), &info), kOk);
  EXPECT_TRUE(info.is_directory);
  EXPECT_EQ(path_info((dir / "nothing").c_str(), &info), kFileNotFound);
  // As in opening, a missing last name and a missing folder before it give different errors.
  EXPECT_EQ(path_info((dir / "nothing/x").c_str(), &info), kPathNotFound);
}

}  // namespace
}  // namespace brenvox::os
