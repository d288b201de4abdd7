/*
 * Drives locate_file and wellknown_file_path over folders laid out by each test, to pin down which
 * place wins, what gets created and how failures are told apart. A search answers 0 for found, 1
 * for not found, -1 for found but not opened, and -2 when the system directory cannot be used; a
 * failed creation also gives -2. Local results begin with "./", the others with the path in
 * BRENVOX_SYSTEM_DIR. Folders may also be set by items, which the module asks for through a reader
 * function that these tests back with g_items.
 */
#include "engine/base/wellknown_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/tests/file_fixture.h"
#include "engine/base/wellknown_items.h"

namespace brenvox {
namespace {

// Global because the reader is a plain function that receives no context; the fixture empties it
// before each test.
std::map<int, std::string> g_items;

// Answers 0 when the item is set and 1 when it is not, which sends the module to its default
// folders.
int read_test_item(int item, char* buffer, std::size_t size) {
  auto it = g_items.find(item);
  if (it == g_items.end()) return 1;
  std::snprintf(buffer, size, "%s", it->second.c_str());
  return 0;
}

class Wellknown : public testing::FileFixture {
 protected:
  void SetUp() override {
    // The base goes first: it sets the working folder, cwd_ and sys_, on which place() and the
    // tests depend.
    FileFixture::SetUp();
    g_items.clear();
    set_wellknown_item_reader(read_test_item);
  }
  void TearDown() override {
    // Takes the reader out again, since it is registered for the whole process and would otherwise
    // outlast the test.
    set_wellknown_item_reader(nullptr);
    FileFixture::TearDown();
  }
  // "cwd:x" and "sys:x" name places in the working folder and the system directory.
  std::string place(const std::string& where) const {
    if (where.rfind("sys:", 0) == 0) return sys_ + "/" + where.substr(4);
    // "cwd:" alone becomes "./" and "cwd:SETUP/" becomes "./SETUP/", the same form in which
    // locate_file returns local folders, so the strings compare directly.
    if (where.rfind("cwd:", 0) == 0) return where.size() == 4 ? "./" : "./" + where.substr(4);
    return where;
  }
};

// One search: the files that exist, the arguments, and the folder and name that must come back.
// When the result is not 0, directory and found are not looked at.
struct LocateCase {
  int id;
  const char* name;
  std::uint32_t number;
  std::vector<std::string> files;  // a trailing "/" makes a folder
  int result;
  const char* directory;  // "cwd:..." or "sys:...", ending in "/"
  const char* found;
};

TEST_F(Wellknown, EachIdFindsItsFileWhereTheLayoutPutsIt) {
  // Rows with two files settle an order of preference. The working folder wins over the system
  // directory, even when it has just an alternative name such as hosts.cl1. Within one base
  // directory the preferred name wins even from a subfolder: Halvern/client.env comes before
  // vardune.cfg beside it. An explicit name such as my.def switches the alternatives off.
  const LocateCase cases[] = {
      {1, nullptr, 0, {"sys:QUORVANT-SETUP/client.env", "cwd:client.env"}, 0, "cwd:", "client.env"},
      {1, nullptr, 0, {"sys:SETUP/client.env"}, 0, "sys:SETUP/", "client.env"},
      {1, nullptr, 0, {"sys:vardune.cfg", "sys:Halvern/client.env"}, 0, "sys:Halvern/", "client.env"},
      {1, nullptr, 0, {"cwd:vardune.cfg", "cwd:Orvanel Client Config"}, 0, "cwd:", "Orvanel Client Config"},
      {1, nullptr, 0, {"cwd:CLIENT.ENV"}, 1, "", ""},  // names are case-sensitive
      {13, "global.env", 0, {"sys:QUORVANT-SETUP/global.env"}, 0, "sys:QUORVANT-SETUP/", "global.env"},
      {3, nullptr, 0, {}, 1, "", ""},
      {3, nullptr, 0, {"cwd:hosts.cl1"}, 0, "cwd:", "hosts.cl1"},
      {3, nullptr, 0, {"sys:DATABASE/SETUP/connect.def", "cwd:hosts.cl1"}, 0, "cwd:", "hosts.cl1"},
      {3, nullptr, 0, {"sys:hosts.cl1", "sys:DAL Preferences"}, 0, "sys:", "DAL Preferences"},
      {3, nullptr, 0, {"cwd:DAL Preferences"}, 1, "", ""},  // only in the Windows directory
      {3, "my.def", 0, {"cwd:hosts.cl1"}, 1, "", ""},      // no alternatives for a given name
      {6, nullptr, 33, {"sys:Halvern/BINARY/A0000011.tmp"}, 0, "sys:Halvern/BINARY/", "A0000011.tmp"},
      {6, nullptr, 33, {"cwd:BINARY/A0000011.tmp"}, 1, "", ""},
      {7, nullptr, 3, {"sys:SETUP/apilog.3"}, 0, "sys:SETUP/", "apilog.3"},
      {7, "trace", 3, {"cwd:Halvern/trace.3"}, 0, "cwd:Halvern/", "trace.3"},
      {2, "<< Startup File >>", 0, {"cwd:SETUP/SCRIPTS/startup.dal"}, 0, "cwd:SETUP/SCRIPTS/", "startup.dal"},
      {2, "job.dal", 0, {"sys:QUORVANT-SETUP/SCRIPTS/job.dal"}, 0, "sys:QUORVANT-SETUP/SCRIPTS/", "job.dal"},
      {2, "job.dal", 0, {"sys:SCRIPTS/job.dal"}, 1, "", ""},
      {8, nullptr, 0, {"sys:DAL Scripts/msadproc.dat"}, 0, "sys:DAL Scripts/", "msadproc.dat"},
      {8, nullptr, 0, {"cwd:msadproc.dat", "cwd:QUORVANT-SETUP/startup.dal"}, 0, "cwd:", "msadproc.dat"},
      {8, nullptr, 0, {"sys:vardune/startup.dal"}, 0, "sys:vardune/", "startup.dal"},
      {11, nullptr, 0, {"sys:Halvern/SCRIPTS/"}, 0, "sys:Halvern/SCRIPTS/", ""},
      {11, nullptr, 0, {"cwd:SCRIPTS/"}, 1, "", ""},
      {0, "sub\\x.txt", 0, {"cwd:sub/x.txt"}, 0, "sub/", "x.txt"},
      {0, "x.txt", 0, {"sys:x.txt"}, 1, "", ""},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(index++));
    std::filesystem::remove_all(cwd_);
    std::filesystem::remove_all(sys_);
    std::filesystem::create_directories(cwd_);
    // The old working folder was deleted just above, so the process has to enter the new one
    // before relative paths work again.
    std::filesystem::current_path(cwd_);
    for (const auto& f : c.files) {
      if (f.back() == '/') {
        std::filesystem::create_directories(place(f));
      } else {
        write_file(place(f), "x");
      }
    }
    // Starts with a value that is not kNoFile, so the check after a failed search proves that the
    // call reset it; 99 in error serves the same purpose for success.
    OsFile handle = 12345;
    std::string dir, name;
    // Goes in as a wish and comes back as the mode used, which is kOpenReadWrite for these
    // ordinary files.
    int mode = kOpenBest;
    SysError error = 99;
    int result = locate_file(&handle, c.id, c.number, kSearchBoth, nullptr, c.name, &dir, &name,
                             &mode, &error);
    EXPECT_EQ(result, c.result);
    if (result == 0) {
      EXPECT_EQ(dir, place(c.directory));
      EXPECT_EQ(name, c.found);
      EXPECT_EQ(error, 0);
      // Id 11 names a folder, so there is no file to open and nothing to close.
      if (c.id != 11) {
        EXPECT_EQ(mode, kOpenReadWrite);
        EXPECT_NE(handle, kNoFile);
        os_file_close(handle);
      }
    } else {
      EXPECT_EQ(handle, kNoFile);
    }
  }
}

TEST_F(Wellknown, SelectorsLimitTheBaseDirectories) {
  write_file(place("sys:QUORVANT-SETUP/client.env"), "x");
  std::string dir, name;
  // The file exists only under the system directory, so a local search must miss it.
  EXPECT_EQ(locate_file(nullptr, 1, 0, kSearchLocal, nullptr, nullptr, &dir, &name, nullptr, nullptr), 1);
  EXPECT_EQ(locate_file(nullptr, 1, 0, kSearchWindows, nullptr, nullptr, &dir, &name, nullptr, nullptr), 0);
  write_file("client.env", "x");
  // Now a local file exists too and would win in a search of both; the selector has to keep it
  // out.
  EXPECT_EQ(locate_file(nullptr, 1, 0, kSearchWindows, nullptr, nullptr, &dir, &name, nullptr, nullptr), 0);
  EXPECT_EQ(dir, sys_ + "/QUORVANT-SETUP/");
  // A given folder is tried first.
  write_file("elsewhere/client.env", "x");
  EXPECT_EQ(locate_file(nullptr, 1, 0, kSearchBoth, "elsewhere", "client.env", &dir, &name, nullptr, nullptr), 0);
  // The folder was passed without a separator and is returned with one, so that dir + name is a
  // usable path.
  EXPECT_EQ(dir, "elsewhere/");
}

TEST_F(Wellknown, ItemsNameFolders) {
  g_items[kItemScriptsDir] = cwd_ + "/myscripts";
  // The last part of this item is not a folder but the base name of the log: number 5 is looked
  // for as mylog.5 in logs.
  g_items[kItemApiLogDir] = root_.path() + "\\logs\\mylog";
  // The folder of this item does not exist here. Its file name, boot.dal, still counts and is
  // looked for in the usual script folders.
  g_items[kItemStartupScript] = "C:\\boot\\boot.dal";
  write_file("myscripts/job.dal", "x");
  write_file(root_.path() + "/logs/mylog.5", "x");
  write_file(place("sys:QUORVANT-SETUP/SCRIPTS/boot.dal"), "x");
  std::string dir, name;
  // A selector of 0 sets no limit: both base directories are searched, as other tests with 0 show.
  EXPECT_EQ(locate_file(nullptr, 2, 0, 0, nullptr, "job.dal", &dir, &name, nullptr, nullptr), 0);
  EXPECT_EQ(dir, cwd_ + "/myscripts/");
  EXPECT_EQ(locate_file(nullptr, 11, 0, 0, nullptr, nullptr, &dir, &name, nullptr, nullptr), 0);
  EXPECT_EQ(dir, cwd_ + "/myscripts/");
  EXPECT_EQ(locate_file(nullptr, 7, 5, 0, nullptr, nullptr, &dir, &name, nullptr, nullptr), 0);
  EXPECT_EQ(dir + name, root_.path() + "/logs/mylog.5");
  EXPECT_EQ(locate_file(nullptr, 8, 0, 0, nullptr, nullptr, &dir, &name, nullptr, nullptr), 0);
  EXPECT_EQ(dir + name, sys_ + "/QUORVANT-SETUP/SCRIPTS/boot.dal");

  // Creating by item: the log goes into the item's folder under its base name.
  std::filesystem::remove_all(root_.path() + "/logs");
  OsFile handle;
  SysError error;
  // The logs folder has just been removed, so the call must create it before it can create
  // mylog.9.
  ASSERT_EQ(wellknown_file_path(&handle, 7, 9, kCreateByItem, nullptr, &dir, &name, &error), 0);
  EXPECT_EQ(dir + name, root_.path() + "/logs/mylog.9");
  EXPECT_EQ(os_file_write(handle, "log", 3), 0);
  os_file_close(handle);
  // Without a handle to fill, the file is still created but is not left open for the caller.
  ASSERT_EQ(wellknown_file_path(nullptr, 2, 0, kCreateByItem, "new.dal", &dir, &name, &error), 0);
  EXPECT_EQ(dir + name, cwd_ + "/myscripts/new.dal");
}

TEST_F(Wellknown, CreatingTheLocalStoreMakesTheSetupFolder) {
  std::string dir, name;
  SysError error = 99;
  OsFile handle;
  ASSERT_EQ(wellknown_file_path(&handle, 1, 0, kCreateWindows, nullptr, &dir, &name, &error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(dir, sys_ + "/QUORVANT-SETUP/");
  EXPECT_EQ(name, "client.env");
  EXPECT_NE(handle, kNoFile);
  os_file_close(handle);
  struct stat st;
  ASSERT_EQ(stat((dir + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Found the second time; skipping the search makes creation fail.
  EXPECT_EQ(wellknown_file_path(nullptr, 1, 0, kCreateWindows, nullptr, &dir, &name, &error), 0);
  // With the search skipped, the call goes straight to creating, and creating does not replace the
  // file that is already there.
  EXPECT_EQ(wellknown_file_path(nullptr, 1, 0, kCreateWindows | kCreateNoSearch, nullptr, &dir,
                                &name, &error), -2);
  EXPECT_EQ(error, 183);

  // The store in the system directory does not satisfy a local request; a second one is made under
  // the working folder.
  ASSERT_EQ(wellknown_file_path(nullptr, 1, 0, kCreateLocal, nullptr, &dir, &name, &error), 0);
  EXPECT_EQ(dir, "./QUORVANT-SETUP/");
  EXPECT_TRUE(exists("QUORVANT-SETUP/client.env"));
}

TEST_F(Wellknown, CreatingTemporaryObjectsScriptsFolderAndNamedFiles) {
  std::string dir, name;
  SysError error;
  // 33 is 1 * 32 + 1, so the base-32 digits end in "11".
  ASSERT_EQ(wellknown_file_path(nullptr, 6, 33, kCreateByItem, nullptr, &dir, &name, &error), 0);
  EXPECT_EQ(dir + name, sys_ + "/QUORVANT-SETUP/BINARY/A0000011.tmp");
  ASSERT_EQ(wellknown_file_path(nullptr, 11, 0, kCreateByItem, nullptr, &dir, &name, &error), 0);
  EXPECT_EQ(dir, sys_ + "/QUORVANT-SETUP/SCRIPTS/");
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // This text is not used as a file name; it stands for the startup script, startup.dal.
  ASSERT_EQ(wellknown_file_path(nullptr, 2, 0, kCreateWindows, "<< Startup File >>", &dir, &name,
                                &error), 0);
  EXPECT_EQ(dir + name, sys_ + "/QUORVANT-SETUP/SCRIPTS/startup.dal");
  ASSERT_EQ(wellknown_file_path(nullptr, 7, 2, kCreateByItem, nullptr, &dir, &name, &error), 0);
  // With no item set, the log goes into the setup folder itself under the default base name, and
  // not into a subfolder.
  EXPECT_EQ(dir + name, sys_ + "/QUORVANT-SETUP/apilog.2");
  ASSERT_EQ(wellknown_file_path(nullptr, 13, 0, kCreateLocal, "global.env", &dir, &name, &error), 0);
  EXPECT_EQ(dir + name, "./QUORVANT-SETUP/global.env");
  // For id 0 the caller's path is used as it is, even with kCreateWindows, so the test makes the
  // folder first.
  std::filesystem::create_directories("plain");
  ASSERT_EQ(wellknown_file_path(nullptr, 0, 0, kCreateWindows, "plain\\f.txt", &dir, &name, &error), 0);
  EXPECT_EQ(dir + name, "plain/f.txt");
}

// The engine's folders are private whatever the umask: they hold its stores,
// logs and scripts.
TEST_F(Wellknown, FoldersAreCreatedForTheOwnerOnly) {
  // With no mask, a folder created with wider permissions would show them; a usual umask could
  // hide that.
  const mode_t saved = ::umask(0);
  std::string dir, name;
  SysError error;
  const int scripts = wellknown_file_path(nullptr, 11, 0, kCreateByItem, nullptr, &dir, &name, &error);
  const int local = wellknown_file_path(nullptr, 1, 0, kCreateLocal, nullptr, &dir, &name, &error);
  const int binary = wellknown_file_path(nullptr, 6, 1, kCreateByItem, nullptr, &dir, &name, &error);
  ::umask(saved);
  // The results are checked only after the umask is back, because a failing ASSERT leaves the test
  // at once and would keep the open mask for later tests.
  ASSERT_EQ(scripts, 0);
  ASSERT_EQ(local, 0);
  ASSERT_EQ(binary, 0);
  // Includes the parent folders made on the way, not just the last folder of each path.
  for (const std::string& folder : {sys_ + "/QUORVANT-SETUP", sys_ + "/QUORVANT-SETUP/SCRIPTS",
                                    sys_ + "/QUORVANT-SETUP/BINARY", std::string("QUORVANT-SETUP")}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(Wellknown, FoundButNotOpenable) {
  write_file("client.env", "x");
  OsFile holder;
  // Holding the file open for writing locks out the search, which finds it but cannot open it.
  ASSERT_EQ(os_file_open(&holder, "client.env"), 0);
  OsFile handle;
  std::string dir, name;
  SysError error = 0;
  EXPECT_EQ(locate_file(&handle, 1, 0, 0, nullptr, nullptr, &dir, &name, nullptr, &error), -1);
  EXPECT_EQ(error, 32);
  EXPECT_EQ(handle, kNoFile);
  // The folder and name are filled in even though opening failed, so a caller can say which file
  // is in use.
  EXPECT_EQ(dir + name, "./client.env");
  os_file_close(holder);
}

TEST_F(Wellknown, UnreadableWindowsDirectory) {
  // A plain file stands where a folder would be needed, so blocker/sys cannot be created, whatever
  // rights the user has.
  write_file("blocker", "x");
  ::setenv("BRENVOX_SYSTEM_DIR", (cwd_ + "/blocker/sys").c_str(), 1);
  SysError error = 0;
  EXPECT_EQ(locate_file(nullptr, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &error), -2);
  EXPECT_EQ(error, 3);
  // A local search does not need the system directory, so the result is an ordinary "not found".
  EXPECT_EQ(locate_file(nullptr, 1, 0, kSearchLocal, nullptr, nullptr, nullptr, nullptr, nullptr, &error), 1);
}

TEST_F(Wellknown, ReadOnlyFileOpensForReading) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write everywhere";
  write_file("client.env", "x");
  chmod("client.env", 0444);
  OsFile handle;
  int mode = kOpenBest;
  SysError error;
  // With kOpenBest a refused write access leads to a second try for reading, and mode tells the
  // caller which one it got.
  ASSERT_EQ(locate_file(&handle, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, &mode, &error), 0);
  EXPECT_EQ(mode, kOpenRead);
  os_file_close(handle);
}

// Within a memo a place found missing stays missing, and so does all under
// a missing folder; a file this module creates is found at once; after the
// memo every place is asked again.
TEST_F(Wellknown, SearchMemoAsksEachPlaceOnce) {
  std::string dir, name;
  // Looks for a script in both base directories without opening it; dir and name are shared with
  // the checks below.
  auto find = [&](const char* script) {
    return locate_file(nullptr, kFileScript, 0, kSearchBoth, nullptr, script, &dir, &name, nullptr, nullptr);
  };
  {
    // The memo works by its lifetime alone: it is not passed to the searches, and leaving the
    // block ends it.
    WellknownSearchMemo memo;
    EXPECT_EQ(find("job.dal"), 1);
    write_file(place("sys:QUORVANT-SETUP/SCRIPTS/job.dal"), "x");
    write_file(place("cwd:SETUP/other.dal"), "x");
    // The file exists by now, but the first search noted its place as missing and the memo is not
    // asked to look again.
    EXPECT_EQ(find("job.dal"), 1);
    EXPECT_EQ(find("other.dal"), 1);  // under a folder found missing
    SysError error;
    // Creates without searching first, so the success does not depend on what the memo believes.
    ASSERT_EQ(wellknown_file_path(nullptr, kFileScript, 0, kCreateLocal | kCreateNoSearch, "made.dal", &dir, &name,
                                  &error),
              0);
    EXPECT_EQ(find("made.dal"), 0);
    EXPECT_EQ(dir + name, "./QUORVANT-SETUP/SCRIPTS/made.dal");
    EXPECT_EQ(find("job.dal"), 0);  // creating forgot what was missing
  }
  {
    WellknownSearchMemo memo;
    EXPECT_EQ(find("late.dal"), 1);
  }
  // Written after the second memo has ended, so the earlier miss no longer counts.
  write_file(place("cwd:late.dal"), "x");
  EXPECT_EQ(find("late.dal"), 0);
  // Missed under the first memo because SETUP was noted as absent; without a memo the folder is
  // looked at afresh.
  EXPECT_EQ(find("other.dal"), 0);
  EXPECT_EQ(dir + name, "./SETUP/other.dal");
}

TEST(WellknownNames, TemporaryObjectNames) {
  EXPECT_EQ(temp_object_name(33), "A0000011.tmp");
  EXPECT_EQ(temp_object_name(0), "A0000000.tmp");
  // The digits run from 0 to 9 and then A to V, so 31 is still a single digit.
  EXPECT_EQ(temp_object_name(31), "A000000V.tmp");
  // Seven base-32 digits hold 35 bits, so the largest 32-bit number fits: six digits V take 30
  // bits and the remaining two bits give the 3.
  EXPECT_EQ(temp_object_name(0xFFFFFFFFu), "A3VVVVVV.tmp");
}

}  // namespace
}  // namespace brenvox
