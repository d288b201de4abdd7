// The shared-memory transport end to end through the exported client API
// against "dataserver serve --ipc": the lookup that DESCRIBE DBMS makes
// and its brand and protocol filters, a server killed under an open session, a publisher killed and replaced,
// and names that cannot be published.
#include <brenvox/cl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"
#include "engine/net/ipc/ipc_protocol.h"
#include "engine/net/ipc/tests/process_fixture.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox::net::ipc {
namespace {

using dataserver::testing::ServerProcess;
using dataserver::testing::Transport;

// A peer that ended is noticed at the next request, far inside the
// dead-peer check's bound of two check periods.
constexpr auto kLostPeerNoticed = std::chrono::seconds(5);
// The exit status of a dataserver command that failed.
constexpr int kServeFailed = 1;

class IpcServiceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (CLHandle h : open_) CLEnd(h);
  }
  CLHandle login() {
    CLHandle h = 0;
    EXPECT_EQ(CLInit(&h, "Acqua", "op1", "pw1", ""), 0);
    if (h) open_.push_back(h);
    return h;
  }
  // The program's output items joined by "|", or "error CODE".
  static std::string run(CLHandle h, const std::string& text) {
    std::string out;
    if (CLSend(h, text.c_str(), -1) != 0 || CLExec(h) != 0) return "error " + std::to_string(error_code(h));
    for (;;) {
      char buffer[1024];
      uint16_t type = 64, length = 1000, scale = 0, flags = 0;
      const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
      if (r == CL_ERROR) return "error " + std::to_string(error_code(h));
      if (r != 0) return out;
      if (!out.empty()) out += "|";
      out += std::string(buffer, length);
    }
  }
  static int error_code(CLHandle h) {
    int32_t code = 0, code2 = 0;
    char t1[256] = {}, t2[256] = {}, message[1024] = {};
    CLGetErr(h, &code, &code2, t1, t2, message);
    return code;
  }
  std::string service() const { return "Served" + std::to_string(::getpid()); }

  dataserver::testing::ClientFolders folders_;
  std::vector<CLHandle> open_;
};

TEST_F(IpcServiceTest, DescribeDbmsInLookupModeListsThePublishedServer) {
  ASSERT_TRUE(folders_.serve(Transport::ipc));
  CLHandle h = login();
  ASSERT_NE(h, 0);
  EXPECT_EQ(run(h, "print 'served';"), "served");
  const std::string listed =
      run(h, "vardunectl 11 = 1; describe dbms; for each $cursor { print $cursor->1; }");
  EXPECT_NE(listed.find(service()), std::string::npos) << listed;
}

TEST_F(IpcServiceTest, TheLookupKeepsToTheBrandAndProtocolAsked) {
  ASSERT_TRUE(folders_.serve(Transport::ipc));
  CLHandle h = login();
  ASSERT_NE(h, 0);
  // The server publishes itself for the brand Quorvant; only the shared-
  // memory transport publishes, so a lookup on tcp finds nothing.
  struct Case {
    const char* filters;
    bool listed;
  } cases[] = {
      {"$dbmsbrand = 'Quorvant';", true},
      {"$dbmsbrand = 'Vardune';", false},
      {"$dbmsprotocol = 'ipc';", true},
      {"$dbmsprotocol = 'tcp';", false},
      {"$dbmsprotocol = 'tcp'; vardunectl 11 = 0;", false},
  };
  for (const Case& c : cases) {
    const std::string listed = run(h, std::string("vardunectl 11 = 1; $dbmsbrand = ''; $dbmsprotocol = ''; ") +
                                          c.filters + " describe dbms; for each $cursor { print $cursor->1; }");
    EXPECT_EQ(listed.rfind("error", 0), std::string::npos) << c.filters << ": " << listed;
    EXPECT_EQ(listed.find(service()) != std::string::npos, c.listed) << c.filters << ": " << listed;
  }
}

TEST_F(IpcServiceTest, AKilledServerGivesANetworkErrorAtTheNextRequest) {
  ASSERT_TRUE(folders_.serve(Transport::ipc));
  CLHandle h = login();
  ASSERT_NE(h, 0);
  // BEGIN and COMMIT go to the server; PRINT alone would not.
  ASSERT_EQ(run(h, "begin; commit; print 'before';"), "before");
  folders_.server()->kill_hard();
  const auto started = std::chrono::steady_clock::now();
  const std::string after = run(h, "begin; commit; print 'after';");
  EXPECT_LT(std::chrono::steady_clock::now() - started, kLostPeerNoticed);
  EXPECT_EQ(after.rfind("error", 0), 0u) << after;
}

TEST_F(IpcServiceTest, APublisherKilledWithSigkillCanBeReplaced) {
  // The first server has a data folder of its own, so that the port file
  // of the replacement tells that the replacement started.
  const std::vector<std::string> publish = {"--ipc", service()};
  dataserver::testing::TempDataFolder first_folder;
  ServerProcess first(first_folder.dir(), publish);
  ASSERT_NE(first.port(), 0);
  EXPECT_EQ(dataserver::testing::run_program("", {"serve", folders_.dir(), "--ipc", service()}), kServeFailed)
      << "a live publisher keeps its name";
  first.kill_hard();
  ServerProcess replacement(folders_.dir(), publish);
  ASSERT_NE(replacement.port(), 0);
  std::ofstream("hosts.cl1") << "Acqua:ipc:\\n" << service() << "\n";
  CLHandle h = login();
  ASSERT_NE(h, 0);
  EXPECT_EQ(run(h, "print 'replaced';"), "replaced");
}

TEST(IpcPublishTest, NamesThatCannotBePublishedAreRefused) {
  SharedSegment segment;
  IpcProtocol protocol(segment);
  protocol.settings().segment = testing::scratch_settings();
  constexpr int kIpcProtocol = 4;
  constexpr std::size_t kLongestName = 31;
  struct Case {
    std::string name;
    ErrorCode result;
  } cases[] = {
      {"", err::kInvalidServerName},
      {std::string(kLongestName + 1, 'n'), err::kPublishedNameTooLong},
      {std::string(kMaxServiceName + 1, 'n'), err::kPublishedNameTooLong},
      {std::string(kLongestName, 'n'), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(protocol.publish_service(kIpcProtocol, 0, c.name, "NBP002Quorvant", nullptr), c.result) << c.name;
  protocol.terminate_service(kIpcProtocol);
  testing::remove_segment_objects(protocol.settings().segment);
}

}  // namespace
}  // namespace brenvox::net::ipc
