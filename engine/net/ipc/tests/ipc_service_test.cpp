// The shared-memory transport end to end through the exported client API
// against "dataserver serve --ipc": the lookup that DESCRIBE DBMS makes
// and its brand and protocol filters, a server killed under an open session, a publisher killed and replaced,
// and names that cannot be published.
#include <brenvox/cl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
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
  std::unique_ptr<ServerProcess> tcp_server_;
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
  // The server publishes itself for the brand Quorvant on the shared-
  // memory transport only, so a lookup on tcp does not list it.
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

// A TCP server named on this machine is listed under tcp, with the options
// that reach it, and a program connects through them.
TEST_F(IpcServiceTest, ANamedTcpServerIsListedWithTheOptionsThatReachIt) {
  const std::string named = "Tcp" + std::to_string(::getpid());
  tcp_server_ = std::make_unique<ServerProcess>(folders_.dir(), std::vector<std::string>{"--tcp-name", named});
  ASSERT_NE(tcp_server_->port(), 0);
  std::ofstream("hosts.cl1") << "Acqua:tcp:127.0.0.1:" << tcp_server_->port() << "\n";
  ::unsetenv("BRENVOX_DATA_DIR");
  CLHandle h = login();
  ASSERT_NE(h, 0);
  // Bits 0x0080 and 0x0100 of control parameter 8 clear: the protocol,
  // options and zone columns have their names and are filled.
  const std::string list = "vardunectl 11 = 1; vardunectl 8 = 74; $dbmsbrand = ''; $dbmsprotocol = ''; ";
  const std::string row = " describe dbms; for each $cursor { if $cursor->server = '" + named +
                          "' { print $cursor->prot, $cursor->options, $cursor->zone; } }";
  const std::string expected = "tcp|\\z127.0.0.1\\n" + named + "|127.0.0.1";
  struct Case {
    const char* filters;
    bool listed;
  } cases[] = {
      {"", true},
      {"$dbmsprotocol = 'tcp';", true},
      {"$dbmsprotocol = 'TCPIP';", true},
      {"$dbmsprotocol = 'ipc';", false},
      {"$dbmsbrand = 'Quorvant';", true},
      {"$dbmsbrand = 'Vardune';", false},
      {"$dbmsbrand = 'Vardune'; $dbmsprotocol = 'tcp';", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(h, list + c.filters + row), c.listed ? expected : "") << c.filters;

  // The listed protocol and options, as a host line, reach the server.
  const std::string listed = run(h, list + " describe dbms; for each $cursor { if $cursor->server = '" + named +
                                        "' { print $cursor->server + ':' + $cursor->prot + ':' + $cursor->options; } }");
  std::ofstream("hosts.cl1", std::ios::app) << listed << "\n";
  EXPECT_EQ(run(h, "open " + named + " dbms as user 'op1' with password 'pw1'; describe open dbms;"
                   " for each $cursor { print $cursor->brand; }"),
            named + "|Acqua");

  // Stopped, the server is no longer listed.
  EXPECT_EQ(tcp_server_->stop(), 0);
  EXPECT_EQ(run(h, list + row), "");
}

TEST(TcpNameTest, ANamedTcpServerListensWhereItsNameLeadsOnly) {
  dataserver::testing::TempDataFolder folder;
  const std::string named = "Tcp" + std::to_string(::getpid());
  const std::string dir = folder.dir();
  std::uint16_t port = 0;
  {
    ServerProcess server(dir, {"--tcp-name", named});
    port = server.port();
    ASSERT_NE(port, 0);
  }
  // Another port than the name's, or an address no local client reaches,
  // is refused before anything is served; the name's own port is taken.
  const std::uint16_t other = port == 65535 ? port - 1 : port + 1;
  EXPECT_EQ(dataserver::testing::run_program(
                "", {"serve", dir, "--tcp", "127.0.0.1:" + std::to_string(other), "--tcp-name", named}),
            kServeFailed);
  EXPECT_EQ(dataserver::testing::run_program("", {"serve", dir, "--tcp", "192.0.2.1:0", "--tcp-name", named}),
            kServeFailed);
  ServerProcess again(dir, {"--tcp-name", named, "--tcp", "127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(again.port(), port);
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
