/*
 * Exercises the file layer on real files in a temporary folder, covering sharing, positions, sizes
 * and the error numbers callers depend on. Operations answer 0 or an error number, while reads,
 * sizes and timestamps return their value and put the number in a SysError. Contents are prepared
 * and read back through the fixture rather than the layer under test, and handles are closed
 * before the data is read back.
 */
#include "engine/base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/tests/file_fixture.h"
#include "platform/clock/clock.h"

namespace brenvox {
namespace {

class OsFile_ : public testing::FileFixture {};

TEST_F(OsFile_, ReadPastTheEndAnswers25) {
  write_file("f.dat", std::string(100, 'x'));
  OsFile h;
  ASSERT_EQ(os_file_open_read(&h, "f.dat"), 0);
  ASSERT_EQ(os_file_seek(h, 60), 0);
  char buf[128];
  SysError error = 0;
  // The fourth argument is the least number of bytes the caller accepts: 100 - 60 leaves 40, which
  // fails a demand for 64 but meets the demand for 40 below.
  EXPECT_EQ(os_file_read(h, buf, 128, 64, &error), 0u);  // 40 bytes left
  EXPECT_EQ(error, 25);
  // Seeks again so that the second read does not depend on where the failed one left the position.
  ASSERT_EQ(os_file_seek(h, 60), 0);
  EXPECT_EQ(os_file_read(h, buf, 128, 40, &error), 40u);
  EXPECT_EQ(error, 0);
  os_file_close(h);
}

TEST_F(OsFile_, CreateNeverReplaces) {
  EXPECT_EQ(os_file_create("new.dat"), 0);
  EXPECT_EQ(os_file_create("new.dat"), 183);
  // A missing folder gives 3, while a missing file in an existing folder gives 2, as the delete
  // and timestamp checks show.
  EXPECT_EQ(os_file_create("missing\\new.dat"), 3);
  EXPECT_EQ(os_file_create_private("own.dat"), 0);
  struct stat st;
  ASSERT_EQ(stat("own.dat", &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OsFile_, RenameOntoAnExistingFileKeepsTheTarget) {
  write_file("a.txt", "a");
  write_file("b.txt", "b");
  // A plain POSIX rename would replace b.txt without a word, so both contents are checked after
  // the refusal.
  EXPECT_EQ(os_file_rename("a.txt", "b.txt"), 183);
  EXPECT_EQ(read_file("b.txt"), "b");
  EXPECT_EQ(read_file("a.txt"), "a");
  EXPECT_EQ(os_file_rename(".\\a.txt", ".\\c.txt"), 0);
  EXPECT_EQ(read_file("c.txt"), "a");
  EXPECT_EQ(os_file_delete("c.txt"), 0);
  EXPECT_EQ(os_file_delete("c.txt"), 2);
}

TEST_F(OsFile_, OneWriterOrManyReaders) {
  write_file("s.dat", "x");
  OsFile w, other, r1, r2;
  ASSERT_EQ(os_file_open(&w, "s.dat"), 0);
  // Both handles belong to this one process, so the exclusion has to work between handles and not
  // just between processes.
  EXPECT_EQ(os_file_open(&other, "s.dat"), 32);
  EXPECT_EQ(os_file_open_read(&other, "s.dat"), 32);
  EXPECT_EQ(os_file_check_writable("s.dat"), 32);
  os_file_close(w);
  ASSERT_EQ(os_file_open_read(&r1, "s.dat"), 0);
  ASSERT_EQ(os_file_open_read(&r2, "s.dat"), 0);
  EXPECT_EQ(os_file_lock(r1, 0), 0);
  EXPECT_EQ(os_file_lock(r2, 0), 0);  // readers' locks are shared
  // Two readers still hold the file; a writer gets in only after both have closed.
  EXPECT_EQ(os_file_open(&other, "s.dat"), 32);
  os_file_close(r1);
  os_file_close(r2);
  EXPECT_EQ(os_file_check_writable("s.dat"), 0);
  EXPECT_EQ(os_file_check_writable("."), 0);  // a folder
  EXPECT_EQ(os_file_open(&other, "."), 19);   // write access to a folder is refused
}

TEST_F(OsFile_, TruncateKeepsAPositionInsideTheFile) {
  write_file("t.dat", std::string(300, 'x'));
  OsFile h;
  ASSERT_EQ(os_file_open(&h, "t.dat"), 0);
  SysError error;
  ASSERT_EQ(os_file_seek(h, 100), 0);
  // The position, 100, now lies beyond the end and is pulled back to 50. The read there finds
  // nothing, and "E" lands at offset 50, which makes the size 51.
  ASSERT_EQ(os_file_truncate(h, 50), 0);
  EXPECT_EQ(os_file_size(h, &error), 50u);
  char c;
  EXPECT_EQ(os_file_read(h, &c, 1, 0, &error), 0u);  // at the new end
  ASSERT_EQ(os_file_write(h, "E", 1), 0);
  EXPECT_EQ(os_file_size(h, &error), 51u);

  ASSERT_EQ(os_file_seek(h, 10), 0);
  // Here the same call grows the file, from 51 to 200 bytes, and the new bytes read as zeros.
  // Position 10 lies inside the new size and is kept.
  ASSERT_EQ(os_file_truncate(h, 200), 0);
  EXPECT_EQ(os_file_size(h, &error), 200u);
  ASSERT_EQ(os_file_write(h, "P", 1), 0);  // still at 10
  os_file_close(h);
  std::string data = read_file("t.dat");
  EXPECT_EQ(data[10], 'P');
  EXPECT_EQ(data[50], 'E');
  EXPECT_EQ(data[199], '\0');
}

TEST_F(OsFile_, ExtendWritesZerosAndKeepsThePosition) {
  write_file("e.dat", std::string(1000, 'x'));
  OsFile h;
  ASSERT_EQ(os_file_open(&h, "e.dat"), 0);
  ASSERT_EQ(os_file_seek(h, 7), 0);
  ASSERT_EQ(os_file_extend(h, 2000), 0);
  SysError error;
  EXPECT_EQ(os_file_size(h, &error), 2000u);
  ASSERT_EQ(os_file_write(h, "Q", 1), 0);
  // A size below the present one is a success that changes nothing, unlike os_file_truncate.
  ASSERT_EQ(os_file_extend(h, 10), 0);  // never shrinks
  EXPECT_EQ(os_file_size(h, &error), 2000u);
  ASSERT_EQ(os_file_seek_end(h), 0);
  ASSERT_EQ(os_file_write(h, "Z", 1), 0);
  os_file_close(h);
  std::string data = read_file("e.dat");
  // 2000 bytes after the extension and one more for "Z", written at the end.
  EXPECT_EQ(data.size(), 2001u);
  EXPECT_EQ(data[7], 'Q');
  // Offsets 1000 to 1999 are the stretch between the old size and the new one.
  EXPECT_EQ(data.substr(1000, 1000), std::string(1000, '\0'));
  EXPECT_EQ(data[2000], 'Z');
}

TEST_F(OsFile_, AttributesAndTimestamps) {
  write_file("here.txt", "x");
  EXPECT_EQ(os_file_attributes("here.txt"), 1);
  EXPECT_EQ(os_file_attributes(".\\here.txt"), 1);
  EXPECT_EQ(os_file_attributes("gone.txt"), 0);
  EXPECT_EQ(os_file_attributes("nowhere\\gone.txt"), 0);
  SysError error = 0;
  std::int64_t stamp = os_file_timestamp("here.txt", &error);
  EXPECT_EQ(error, 0);
  // The stamp counts seconds on the same scale as time(); the minute of tolerance allows for slow
  // runs and coarse file times.
  EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(time(nullptr)), 60.0);
  EXPECT_EQ(os_file_timestamp("gone.txt", &error), 0);
  EXPECT_EQ(error, 2);
}

TEST_F(OsFile_, FolderWritabilityProbe) {
  ASSERT_EQ(os_make_dir("d"), 0);
  EXPECT_EQ(os_make_dir("d"), 183);
  EXPECT_EQ(os_path_read_only("d/"), 0);
  EXPECT_EQ(os_path_read_only("d\\"), 0);
  // A folder that does not exist is not reported as read-only, so 0 does not prove that the folder
  // is there.
  EXPECT_EQ(os_path_read_only("nothing\\"), 0);
  EXPECT_TRUE(std::filesystem::is_empty("d"));  // the probe is gone again
}

TEST_F(OsFile_, ProbeLeavesAFileOfItsNameThatWasThereBefore) {
  ASSERT_EQ(os_make_dir("d"), 0);
  // Occupy every probe name the next seconds can produce.
  std::uint32_t now = clock_tick();
  std::vector<std::string> names;
  for (std::uint32_t t = now; t < now + 3000; ++t) {
    char name[32];
    // Six hex digits hold the low 24 bits of the tick. The pattern has to stay equal to the
    // probe's own naming, or the loop no longer occupies the names it means to.
    std::snprintf(name, sizeof name, "d/t%06x.tmp", t & 0xFFFFFFu);
    write_file(name, "keep");
    names.push_back(name);
  }
  // A taken name must neither make the folder look read-only nor cost the existing file its
  // content.
  EXPECT_EQ(os_path_read_only("d/"), 0);
  for (const auto& name : names) ASSERT_EQ(read_file(name), "keep") << name;
}

TEST_F(OsFile_, ReadOnlyFilesAndFolders) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write everywhere";
  write_file("ro.txt", "x");
  chmod("ro.txt", 0444);
  EXPECT_EQ(os_path_read_only("ro.txt"), 1);
  OsFile h;
  EXPECT_EQ(os_file_open(&h, "ro.txt"), 19);
  EXPECT_EQ(os_file_check_writable("ro.txt"), 19);
  ASSERT_EQ(os_make_dir("locked"), 0);
  chmod("locked", 0555);
  EXPECT_EQ(os_path_read_only("locked/"), 1);
  chmod("locked", 0755);
}

TEST_F(OsFile_, Directories) {
  char buf[512];
  ASSERT_EQ(os_current_dir(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), std::filesystem::current_path().string());
  // Three bytes cannot hold the absolute path of the temporary folder, and the call reports that
  // instead of cutting the path.
  EXPECT_EQ(os_current_dir(buf, 3), 122);
  ASSERT_EQ(os_windows_dir(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), sys_);
  // The fixture did not make this folder, so os_windows_dir must have created it.
  EXPECT_TRUE(std::filesystem::is_directory(sys_));
}

TEST_F(OsFile_, SystemErrorTexts) {
  char buf[64];
  // The sign is ignored: -2 here and 2 below give the same text.
  EXPECT_EQ(system_error_text(-2, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "No such file or directory");
  EXPECT_EQ(system_error_text(2, buf, 6), 1);
  // Six bytes hold five characters and the terminator; a cut text still counts as found.
  EXPECT_STREQ(buf, "No su");
  EXPECT_EQ(system_error_text(-12345, buf, sizeof buf), 0);
}

}  // namespace
}  // namespace brenvox
