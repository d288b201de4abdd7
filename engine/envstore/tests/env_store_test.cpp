// The environment store through its public interface, on real files.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/base/error_codes.h"
#include "engine/base/files.h"
#include "engine/base/wellknown_items.h"
#include "engine/envstore/store_file.h"
#include "engine/envstore/tests/store_fixture.h"

namespace brenvox {
namespace {

using testing::StoreFixture;
using EnvStore = StoreFixture;

TEST_F(EnvStore, FirstOpenCreatesPrivateStoreInSystemSetupFolder) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  EXPECT_STREQ(env_name(), "client.env");
  struct stat st;
  ASSERT_EQ(::stat(system_store().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2432);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(sys_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  env_close();
  EXPECT_STREQ(env_name(), "");
  EXPECT_EQ(open_local(), 0);
  EXPECT_EQ(open_local(), make_error_word(err::kStoreAlreadyOpen, 0));
}

TEST_F(EnvStore, CurrentFolderIsSearchedBeforeSystemDirectory) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  env_close();
  std::filesystem::create_directories("SETUP");
  std::filesystem::copy_file(system_store(), "SETUP/client.env");
  ASSERT_EQ(open_local(), 0);
  ASSERT_EQ(env_put_text(500, "local"), 0);
  EXPECT_GT(std::filesystem::file_size("SETUP/client.env"), 2432u);
  EXPECT_EQ(std::filesystem::file_size(system_store()), 2432u);
}

TEST_F(EnvStore, ItemsTextsAndNumbers) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ASSERT_EQ(env_put_text(180, "Jan+Feb"), 0);
  EXPECT_EQ(text_of(180), "Jan+Feb");
  ASSERT_EQ(env_put_number(154, 65536), 0);
  EXPECT_EQ(env_get_number(154, 1), 65536);
  ASSERT_EQ(env_put_text(311, "0x1F"), 0);
  EXPECT_EQ(env_get_number(311, 0), 31);
  ASSERT_EQ(env_put_text(312, "12abc"), 0);
  EXPECT_EQ(env_get_number(312, 0), 12);
  EXPECT_EQ(env_get_number(313, 120), 120);
  ErrorWord err = 0;
  EXPECT_EQ(text_of(4321, &err), "Description of error code is not available");
  EXPECT_EQ(err, make_error_word(err::kStoreItemNotFound, 0));
  char small[5];
  ASSERT_EQ(env_get_text(180, small, sizeof small), 0);
  EXPECT_STREQ(small, "Jan+");
}

TEST_F(EnvStore, LocatorReadsFolderItemsFromTheOpenStore) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ASSERT_EQ(env_put_text(kItemScriptsDir, "/srv/scripts"), 0);
  std::string text;
  ASSERT_TRUE(wellknown_item_text(kItemScriptsDir, &text));
  EXPECT_EQ(text, "/srv/scripts");
  env_close();
  EXPECT_FALSE(wellknown_item_text(kItemScriptsDir, &text));
}

TEST_F(EnvStore, BuiltInTextsNeedNoStore) {
  EXPECT_EQ(text_of(err::kStoreNotOpen), "The environment has not been initialised yet");
  EXPECT_EQ(text_of(err::kStoreCannotRead), "Cannot read the environment file: '<Unknown>'");
  ErrorWord err = 0;
  EXPECT_EQ(text_of(180, &err), "Description of error code is not available");
  EXPECT_EQ(err, make_error_word(err::kStoreNotOpen, 0));
  ASSERT_EQ(open_local(), err::kStoreCreated);
  EXPECT_EQ(text_of(err::kStoreAlreadyOpen), "Environment already initialised");
}

TEST_F(EnvStore, WrongSignatureNamesTheFile) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  std::string bytes = read_file(system_store());
  bytes[12] = 'X';
  write_file(system_store(), bytes);
  ErrorWord err = 0;
  text_of(180, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreUnrecognizable, 0));
  EXPECT_EQ(text_of(error_code_of(err)), "Unrecognizable environment file: 'client.env', delete the file");
  EXPECT_EQ(env_put_text(180, "x"), make_error_word(err::kStoreUnrecognizable, 0));
  EXPECT_EQ(read_file(system_store()), bytes);
}

TEST_F(EnvStore, TruncatedOrDamagedFileGivesStoreErrors) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(env_put_text(static_cast<std::int16_t>(i), std::string(90, 'a' + i % 26).c_str()), 0);
  const std::string good = read_file(system_store());
  write_file(system_store(), good.substr(0, 2000));
  ErrorWord err = 0;
  text_of(3, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreCannotRead, 25));
  write_file(system_store(), good.substr(0, good.size() - 100));
  text_of(39, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreCannotRead, 25));
  std::string damaged = good;
  damaged[(38 + 5) * 64 + 1] ^= 0x40;  // item number of a record in the middle
  write_file(system_store(), damaged);
  int corrupted = 0;
  for (int i = 0; i < 40; ++i) {
    text_of(static_cast<std::int16_t>(i), &err);
    corrupted += err == make_error_word(err::kStoreCorrupted, 0);
  }
  EXPECT_EQ(corrupted, 1);
  std::filesystem::remove(system_store());
  text_of(3, &err);
  EXPECT_EQ(err, make_error_word(err::kStoreCannotOpen, 2));
}

TEST_F(EnvStore, HeldStoreWritesOnceAtRelease) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ASSERT_EQ(env_hold(), 0);
  for (int i = 1; i <= 50; ++i) ASSERT_EQ(env_put_number(static_cast<std::int16_t>(i), i * 3), 0);
  // Records are written at once; the header follows at release.
  EXPECT_EQ(read_file(system_store()).substr(24, 2), std::string("\0\1", 2));
  ASSERT_EQ(env_release(), 0);
  EXPECT_EQ(read_file(system_store()).substr(24, 2), std::string("\0\x33", 2));
  env_close();
  ASSERT_EQ(open_local(), 0);
  EXPECT_EQ(env_get_number(50, 0), 150);
}

// A set-up that holds the store around a step that holds it too keeps the
// file open until its own release.
TEST_F(EnvStore, HoldsNest) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ASSERT_EQ(env_hold(), 0);
  ASSERT_EQ(env_hold(), 0);
  ASSERT_EQ(env_put_number(7, 21), 0);
  ASSERT_EQ(env_release(), 0);
  EXPECT_EQ(read_file(system_store()).substr(24, 2), std::string("\0\1", 2));
  ASSERT_EQ(env_put_number(8, 24), 0);
  ASSERT_EQ(env_release(), 0);
  EXPECT_EQ(read_file(system_store()).substr(24, 2), std::string("\0\3", 2));
  // Released: the next access opens the file again and sees both items.
  EXPECT_EQ(env_get_number(7, 0), 21);
  EXPECT_EQ(env_get_number(8, 0), 24);
}

// A login inside a session's set-up waits on a server: the store is let go
// for it, so another program may write, and held again as deep as before.
TEST_F(EnvStore, APausedHoldLetsOthersInAndComesBackAtItsDepth) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ASSERT_EQ(env_hold(), 0);
  ASSERT_EQ(env_hold(), 0);
  {
    EnvHoldPause during_login;
    // Another process's store record, as a second program would have it.
    EnvStores mine = env_stores();
    env_stores() = {};
    ASSERT_EQ(open_local(), 0);
    ASSERT_EQ(env_put_text(5, "written during the pause"), 0);
    env_close();
    env_stores() = mine;
  }
  const std::string header = read_file(system_store()).substr(24, 2);
  ASSERT_EQ(env_put_number(7, 21), 0);
  ASSERT_EQ(env_release(), 0);
  // Still held by the outer hold: the header waits for its release.
  EXPECT_EQ(read_file(system_store()).substr(24, 2), header);
  ASSERT_EQ(env_release(), 0);
  EXPECT_NE(read_file(system_store()).substr(24, 2), header);
  EXPECT_EQ(text_of(5), "written during the pause");
  EXPECT_EQ(env_get_number(7, 0), 21);
}

TEST_F(EnvStore, NamedAndGlobalStores) {
  ErrorWord result = 0;
  EXPECT_EQ(env_open_store("other.env", std::malloc, std::free, &result), nullptr);
  EXPECT_EQ(result, make_error_word(err::kStoreCannotOpen, 2));
  EXPECT_EQ(genv_open(false, std::malloc, std::free), make_error_word(err::kStoreCannotOpen, 2));
  ASSERT_EQ(genv_open(true, std::malloc, std::free), err::kStoreCreated);
  EXPECT_STREQ(genv_name(), "global.env");
  ASSERT_EQ(genv_put_text(601, "1"), 0);
  EXPECT_EQ(genv_get_number(601, 2), 1);
  genv_close();

  EnvironmentRecord* store = env_open_store("global.env", std::malloc, std::free, &result);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(env_store_put_text(store, 7, "seven"), 0);
  char buf[16];
  ASSERT_EQ(env_store_get_text(store, 7, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "seven");
  env_close_store(store);
  // A name with a folder is looked for there first.
  store = env_open_store((sys_ + "/QUORVANT-SETUP/global.env").c_str(), std::malloc, std::free, &result);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(env_store_get_text(store, 601, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "1");
  env_close_store(store);
}

TEST_F(EnvStore, AStoreErrorNamesTheStoreThatFailed) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  ErrorWord result = 0;
  EXPECT_EQ(env_open_store("missing.env", std::malloc, std::free, &result), nullptr);
  EXPECT_EQ(text_of(error_code_of(result)), "Cannot open the environment file");
  write_file("other.env", std::string(2432, 'x'));
  EnvironmentRecord* store = env_open_store("other.env", std::malloc, std::free, &result);
  ASSERT_NE(store, nullptr);
  char buf[16];
  const ErrorWord err = env_store_get_text(store, 7, buf, sizeof buf);
  env_close_store(store);
  EXPECT_EQ(err, make_error_word(err::kStoreUnrecognizable, 0));
  EXPECT_EQ(text_of(error_code_of(err)), "Unrecognizable environment file: 'other.env', delete the file");
  std::string bytes = read_file(system_store());
  bytes[12] = 'X';
  write_file(system_store(), bytes);
  EXPECT_EQ(env_put_text(180, "x"), make_error_word(err::kStoreUnrecognizable, 0));
  EXPECT_EQ(text_of(err::kStoreUnrecognizable), "Unrecognizable environment file: 'client.env', delete the file");
}

// The number of times the file at path was opened since the watch began.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpenCounter() { ::close(fd_); }
  int opens() {
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
      for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(sizeof(inotify_event)) +
                                        reinterpret_cast<inotify_event*>(events + at)->len)
        ++opens_;
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

// The store is opened once for many accesses, yet between accesses it is
// free: another writer may open it, and its changes are seen at once.
TEST_F(EnvStore, ManyAccessesOpenTheFileOnceAndLeaveItFreeBetween) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  env_close();
  OpenCounter counter(system_store());
  ASSERT_EQ(open_local(), 0);
  for (int i = 1; i <= 20; ++i) {
    ASSERT_EQ(env_put_number(static_cast<std::int16_t>(i), i), 0);
    ASSERT_EQ(env_get_number(static_cast<std::int16_t>(i), 0), i);
  }
  EXPECT_EQ(counter.opens(), 1);

  OsFile other = kNoFile;
  ASSERT_EQ(os_file_open(&other, system_store().c_str()), 0);
  os_file_close(other);
  {
    // Another process's store record, as a second program would have it.
    EnvStores mine = env_stores();
    env_stores() = {};
    ASSERT_EQ(open_local(), 0);
    ASSERT_EQ(env_put_text(5, "from the other one"), 0);
    env_close();
    env_stores() = mine;
  }
  EXPECT_EQ(text_of(5), "from the other one");

  // A store file replaced between accesses is read anew.
  const std::string bytes = read_file(system_store());
  std::filesystem::remove(system_store());
  write_file(system_store(), bytes);
  ASSERT_EQ(env_put_text(6, "after the copy"), 0);
  env_close();
  ASSERT_EQ(open_local(), 0);
  EXPECT_EQ(text_of(6), "after the copy");
}

TEST_F(EnvStore, TwoProcessesWritingAtOnceLoseNothing) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  // The children inherit the store's kept handle, whose locks they would
  // share: each must use a handle of its own.
  ASSERT_EQ(env_put_text(999, "before the children"), 0);
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      char go;
      if (::read(start[0], &go, 1) != 1) ::_exit(2);  // both start together
      int failures = 0;
      for (int i = 0; i < 300; ++i) {
        std::string text = "process " + std::to_string(c) + " item " + std::to_string(i);
        failures += env_put_text(static_cast<std::int16_t>(1000 * (c + 1) + i), text.c_str()) != 0;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  ASSERT_EQ(::write(start[1], "go", 2), 2);
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 300; ++i)
      ASSERT_EQ(text_of(static_cast<std::int16_t>(1000 * (c + 1) + i)),
                "process " + std::to_string(c) + " item " + std::to_string(i));
}

TEST_F(EnvStore, BusyStoreFailsAfterBoundedWait) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  OsFile holder = kNoFile;
  ASSERT_EQ(os_file_open(&holder, system_store().c_str()), 0);
  auto start = std::chrono::steady_clock::now();
  ErrorWord err = 0;
  text_of(180, &err);
  auto waited = std::chrono::steady_clock::now() - start;
  os_file_close(holder);
  EXPECT_EQ(err, make_error_word(err::kStoreCannotLock, 32));
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(30));
  EXPECT_EQ(env_put_text(180, "free again"), 0);
}

// Holds the store's first bytes through a handle of its own, without its
// share mode, so that a writer's open succeeds and its lock meets the holder.
OsFile hold_lock_only(const std::string& path) {
  OsFile holder = kNoFile;
  EXPECT_EQ(os_file_open(&holder, path.c_str()), 0);
  EXPECT_EQ(os::release_share(holder), 0);
  EXPECT_EQ(os_file_lock(holder, 0), 0);
  return holder;
}

// The process's state letter from /proc: 'S' while it sleeps.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

TEST_F(EnvStore, AWriterWaitsForTheLockAndFailsOnlyAfterTheLimit) {
  ASSERT_EQ(open_local(), err::kStoreCreated);
  OsFile holder = hold_lock_only(system_store());
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // The holder's lock stays with the parent's handle; the child's copy of
    // it would keep the lock alive after the parent closes its own.
    os_file_close(holder);
    ::_exit(env_put_text(181, "after the wait") == 0 ? 0 : 1);
  }
  // The writer sleeps only in its wait for the holder: released then, it
  // must get the lock and write.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(9);
  // The wait sleeps in short steps: the state seen asleep is kept, since a
  // second look may find the writer between two of them.
  bool waited = false;
  while (!(waited = process_state(writer) == 'S') && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  os_file_close(holder);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(text_of(181), "after the wait");

  holder = hold_lock_only(system_store());
  const auto start = std::chrono::steady_clock::now();
  const ErrorWord refused = env_put_text(182, "never written");
  const auto took = std::chrono::steady_clock::now() - start;
  os_file_close(holder);
  EXPECT_EQ(refused, make_error_word(err::kStoreCannotLock, os::kLockViolation));
  EXPECT_GE(took, std::chrono::milliseconds(envstore::kBusyWaitMs - 1000));
  ErrorWord missing = 0;
  text_of(182, &missing);
  EXPECT_EQ(missing, make_error_word(err::kStoreItemNotFound, 0));
}

}  // namespace
}  // namespace brenvox
