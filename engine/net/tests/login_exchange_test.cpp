// Logins through the connection manager and both drivers: accepted,
// refused, a closed port, a server that dies under a connection, and the
// in-process server over the data folder.
#include "engine/net/login_exchange.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/tests/server_process.h"
#include "engine/base/error_codes.h"
#include "engine/net/mem/inprocess_dataserver.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox::net {
namespace {


wire::LoginRequest request_for(const char* user, const char* password, const std::string& options) {
  wire::LoginRequest r;
  r.user = user;
  scramble_password(password, &r.password);
  fill_login_options(&r, options.c_str());
  return r;
}

std::string tcp_options(std::uint16_t port) { return "\\o127.0.0.1:" + std::to_string(port); }

struct Reply {
  bool done = false;
  StatusWord status = 0;
};
void reply_done(std::uint32_t, void* user_data, StatusWord status, std::uint8_t*, std::uint32_t) {
  auto* r = static_cast<Reply*>(user_data);
  r->done = true;
  r->status = status;
}

// Sends a request of a kind the server does not know; the reply's status.
StatusWord exchange_one(std::uint32_t connection, std::uint8_t* reply_kind) {
  std::vector<std::uint8_t> request(52, 0);
  request[wire::kRequestKindOffset] = op::kSelect;
  wire::store_u32(request.data() + wire::kRequestLengthOffset, 44, wire::host_order());
  std::vector<std::uint8_t> reply(128, 0);
  Reply r;
  StatusWord s = conn_send_request(connection, request.data(), 52, reply.data(), 128, reply_done, &r, true);
  if (s) return s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r.done && std::chrono::steady_clock::now() < deadline) cl_idle_poll(true);
  EXPECT_TRUE(r.done) << "no reply in time";
  *reply_kind = reply[wire::kReplyKindOffset];
  return r.status;
}

class TcpLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(server.port(), 0); }
  dataserver::testing::TempDataFolder folder;
  dataserver::testing::ServerProcess server{folder.dir()};
};

TEST_F(TcpLoginTest, AcceptedThenEveryRequestGetsAReply) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  EXPECT_NE(r.connection, 0u);
  EXPECT_GT(r.reply.word_28, 0u);
  EXPECT_EQ(r.reply.brand, "Quorvant");
  std::uint8_t kind = 0;
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  EXPECT_EQ(kind, static_cast<std::uint8_t>(wire::ReplyKind::error_word));
  conn_close(r.connection);
}

TEST_F(TcpLoginTest, ABreakGoesOutAndTheConnectionStaysUsable) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  ASSERT_NE(protocol_idle_hook(r.connection), nullptr);
  conn_send_break(r.connection, protocol_idle_hook(r.connection));
  EXPECT_EQ(connection_record(r.connection)->break_status, 0);
  std::uint8_t kind = 0;
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  conn_close(r.connection);
}

TEST_F(TcpLoginTest, WrongPasswordIsAServerError) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "bad", tcp_options(server.port())), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidLogin);
  EXPECT_EQ(r.origin, wire::ErrorOrigin::server);
  EXPECT_EQ(r.connection, 0u);
}

TEST_F(TcpLoginTest, AKilledServerFailsTheNextRequestAsLost) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  server.kill_hard();
  std::uint8_t kind = 0;
  StatusWord s = exchange_one(r.connection, &kind);
  EXPECT_TRUE(is_connection_loss(s)) << std::hex << s;
  // The connection keeps its reason.
  EXPECT_TRUE(is_connection_loss(exchange_one(r.connection, &kind)));
  conn_close(r.connection);
}

TEST_F(TcpLoginTest, ShutdownIsReportedOutOfBand) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(server.stop(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (connection_record(r.connection)->state != kConnLost && std::chrono::steady_clock::now() < deadline)
    cl_idle_poll(true);
  std::uint8_t kind = 0;
  EXPECT_EQ(wire::status_code(exchange_one(r.connection, &kind)), err::kServerShutdown);
  conn_close(r.connection);
}

TEST(TcpLogin, AClosedPortFailsWithinASecond) {
  const std::uint16_t port = [] {
    dataserver::testing::TempDataFolder f;
    dataserver::testing::ServerProcess s(f.dir());
    return s.port();  // free again once the server has stopped
  }();
  const auto start = std::chrono::steady_clock::now();
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(port)), nullptr, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(r.error, wire::make_status_word(err::kCategoryTcp, err::kNotPublished));
  EXPECT_EQ(r.origin, wire::ErrorOrigin::network);
}

TEST(TcpLogin, ANumericServiceOutOfRangeIsRefused) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", "\\o127.0.0.1:70000"), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidConnectOptions);
}

class MemLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRENVOX_DATA_DIR", folder.dir().c_str(), 1);
    set_inprocess_server(&server);
  }
  void TearDown() override {
    set_inprocess_server(nullptr);
    unsetenv("BRENVOX_DATA_DIR");
  }
  dataserver::testing::TempDataFolder folder;
  InprocessDataserver server;
};

TEST_F(MemLoginTest, LoginAndRequestInProcess) {
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw1", ""), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  std::uint8_t kind = 0;
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  EXPECT_EQ(kind, static_cast<std::uint8_t>(wire::ReplyKind::error_word));
  conn_close(r.connection);
}

TEST_F(MemLoginTest, ABreakInProcess) {
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw1", ""), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(protocol_idle_hook(r.connection), nullptr);
  conn_send_break(r.connection, nullptr);
  EXPECT_EQ(connection_record(r.connection)->break_status, 0);
  std::uint8_t kind = 0;
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  conn_close(r.connection);
}

TEST_F(MemLoginTest, RefusedInProcess) {
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw2", ""), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidLogin);
  EXPECT_EQ(r.origin, wire::ErrorOrigin::server);
}

TEST_F(MemLoginTest, NoDataFolderMeansNotPublished) {
  setenv("BRENVOX_DATA_DIR", (folder.root() + "/none").c_str(), 1);
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw1", ""), nullptr, nullptr);
  EXPECT_EQ(r.error, wire::make_status_word(err::kCategoryInternal, err::kNotPublished));
}

}  // namespace
}  // namespace brenvox::net
