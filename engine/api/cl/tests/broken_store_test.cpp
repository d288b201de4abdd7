// A local store that cannot be used stops the engine from starting, and the
// caller learns why through CLGetErr: the store's error, naming the store.
// A store held by another process is waited for at most ten seconds. Each
// test needs a process whose engine has not started yet (ctest runs every
// test in a process of its own).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "engine/api/cl/tests/api_fixture.h"
#include "engine/base/error_codes.h"
#include "engine/envstore/store_errors.h"
#include "platform/os/files.h"

namespace {


class BrokenStore : public ApiTest {
 protected:
  std::filesystem::path store() const { return root_ / "system" / "QUORVANT-SETUP" / "client.env"; }
  void write_store(const std::string& bytes) {
    std::filesystem::create_directories(store().parent_path());
    std::ofstream(store(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // CLInit fails; what CLGetErr reports for the handle it left.
  std::pair<int32_t, std::string> failed_init() {
    CLHandle h = 0x1234;
    EXPECT_EQ(CLInit(&h, "", "tester", "", ""), -1);
    EXPECT_EQ(h, 0x1234);
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    EXPECT_EQ(CLGetErr(h, &code, &code2, t1, t2, msg), 0);
    return {code, msg};
  }
};

TEST_F(BrokenStore, TheReasonReachesCLGetErrAndTheEngineStartsOnceTheStoreIsMended) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t code;
  } cases[] = {
      {"damaged", std::string(3000, 'x'), brenvox::err::kStoreUnrecognizable},
      {"empty", "", brenvox::err::kStoreCannotRead},
      {"short", std::string(100, '\0'), brenvox::err::kStoreCannotRead},
  };
  for (const Case& c : cases) {
    write_store(c.bytes);
    const auto [code, message] = failed_init();
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_NE(message.find("'client.env'"), std::string::npos) << c.what << ": " << message;
  }
  if (::geteuid() != 0) {
    write_store(std::string(3000, 'x'));
    ::chmod(store().c_str(), 0);
    EXPECT_EQ(failed_init().first, brenvox::err::kStoreCannotOpen) << "unreadable";
  }
  std::filesystem::remove(store());
  exec(open_session(), "print 1;");
}

TEST_F(BrokenStore, AStoreHeldByAnotherProcessIsWaitedForTenSecondsAtMost) {
  write_store("");
  brenvox::os::Handle holder = brenvox::os::kNoHandle;
  ASSERT_EQ(brenvox::os::open_file(store().c_str(), brenvox::os::Access::read_write,
                                   brenvox::os::Disposition::open_existing, 0600, &holder),
            0);
  const auto start = std::chrono::steady_clock::now();
  const auto [code, message] = failed_init();
  const auto waited = std::chrono::steady_clock::now() - start;
  brenvox::os::close_file(holder);
  EXPECT_EQ(code, brenvox::err::kStoreCannotLock);
  EXPECT_NE(message.find("'client.env'"), std::string::npos) << message;
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(15));
}

}  // namespace
