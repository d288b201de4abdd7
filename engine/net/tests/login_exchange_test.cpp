// Logins through the connection manager and both drivers: accepted,
// refused, a closed port, a server that dies under a connection, a server
// that never answers, and the in-process server over the data folder.
#include "engine/net/login_exchange.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/tests/server_process.h"
#include "engine/base/error_codes.h"
#include "engine/net/mem/inprocess_dataserver.h"
#include "engine/wire/frame_header.h"
#include "engine/wire/message_header.h"
#include "engine/wire/oob_message.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/token_text.h"

namespace brenvox::net {
namespace {


// Builds the login used throughout these tests. The password is passed in plain text here and
// enters the request only through scramble_password; the options text is empty for the in-process
// logins.
wire::LoginRequest request_for(const char* user, const char* password, const std::string& options) {
  wire::LoginRequest r;
  r.user = user;
  scramble_password(password, &r.password);
  fill_login_options(&r, options.c_str());
  return r;
}

std::string tcp_options(std::uint16_t port) { return "\\o127.0.0.1:" + std::to_string(port); }

// What a waiting sender learns from its callback. done is kept apart from status because 0 is a
// valid outcome, so the status alone could not tell a finished request from a pending one.
struct Reply {
  bool done = false;
  StatusWord status = 0;
};
// Completion callback for conn_send_request. user_data must be the address of a Reply that is
// still alive, and done is a plain bool, so the callback has to run on the thread that polls for
// it.
void reply_done(std::uint32_t, void* user_data, StatusWord status, std::uint8_t*, std::uint32_t) {
  auto* r = static_cast<Reply*>(user_data);
  r->done = true;
  r->status = status;
}

// Sends a request and waits up to 10 s for its reply; the reply's status.
StatusWord exchange(std::uint32_t connection, std::vector<std::uint8_t> request, std::vector<std::uint8_t>* reply) {
  // The length leaves out the transport's own leading bytes. request is this function's own copy,
  // so filling in header words leaves the caller's bytes alone.
  wire::store_u32(request.data() + wire::kRequestLengthOffset,
                  static_cast<std::uint32_t>(request.size() - wire::kMessageTransportBytes), wire::host_order());
  // Clears what an earlier exchange left in a reused vector. This has to come before data() is
  // handed out, since assign may move the storage.
  reply->assign(128, 0);
  wire::store_u32(request.data() + wire::kRequestCapacityOffset, 120, wire::host_order());
  Reply r;
  StatusWord s = conn_send_request(connection, request.data(), static_cast<std::uint32_t>(request.size()),
                                   reply->data(), 128, reply_done, &r, true);
  // A request that could not be sent gets no wait: its status goes straight back instead of
  // running out the ten seconds.
  if (s) return s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r.done && std::chrono::steady_clock::now() < deadline) cl_idle_poll(true);
  // After a timeout r.status still holds its initial 0, which reads as success; this check is what
  // fails the test then.
  EXPECT_TRUE(r.done) << "no reply in time";
  return r.status;
}

// The test verb's call reply_test('delay', ms) as token text.
std::vector<std::uint8_t> delay_request(std::int32_t ms) {
  using namespace wire::token;
  // Starts with a zeroed header and appends the token text behind it. The length and capacity
  // words are left for exchange to fill in.
  std::vector<std::uint8_t> m(wire::kRequestBodyOffset, 0);
  m[wire::kRequestFormOffset] = wire::kTokenTextForm;
  const std::string verb = "reply_test", what = "delay";
  m.push_back(kName);
  m.insert(m.end(), verb.begin(), verb.end());
  // The text token carries its length in one byte, 5 for "delay", so the text has to stay shorter
  // than 256 characters.
  m.insert(m.end(), {0, kLParen, kText, static_cast<std::uint8_t>(what.size()), 0});
  m.insert(m.end(), what.begin(), what.end());
  // The four zeros after kInteger hold the place of the number, which is written over them next.
  m.insert(m.end(), {0, kComma, kInteger, 0, 0, 0, 0});
  // Addresses the number as the last four bytes of the message, so it must be stored before the
  // closing tokens are appended.
  wire::store_u32(&m[m.size() - 4], static_cast<std::uint32_t>(ms), wire::host_order());
  m.insert(m.end(), {kRParen, kEnd});
  return m;
}

// Sends a request of a kind the server does not know; the reply's status.
StatusWord exchange_one(std::uint32_t connection, std::uint8_t* reply_kind) {
  std::vector<std::uint8_t> request(52, 0);
  request[wire::kRequestKindOffset] = op::kSelect;
  // The length written for a 52-byte request is 44, because the 8 leading transport bytes are not
  // counted.
  wire::store_u32(request.data() + wire::kRequestLengthOffset, 44, wire::host_order());
  std::vector<std::uint8_t> reply(128, 0);
  Reply r;
  StatusWord s = conn_send_request(connection, request.data(), 52, reply.data(), 128, reply_done, &r, true);
  // On this path reply_kind is not written, so callers give it a value beforehand. A lost
  // connection can show up here or in r.status, and the caller sees both in the same way.
  if (s) return s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r.done && std::chrono::steady_clock::now() < deadline) cl_idle_poll(true);
  EXPECT_TRUE(r.done) << "no reply in time";
  *reply_kind = reply[wire::kReplyKindOffset];
  return r.status;
}

// Gives each test its own server process over its own data folder, so a test may kill or stop the
// server without disturbing the next one.
class TcpLoginTest : public ::testing::Test {
 protected:
  // Port 0 means there is no server to talk to; a fatal failure in SetUp keeps the test body from
  // running.
  void SetUp() override { ASSERT_NE(server.port(), 0); }
  // Declared before the server because members are built in this order: the server needs the
  // folder's path, and on the way out it is destroyed before the folder is.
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
  // Status 0 says only that a reply came back. The server's refusal of the unknown request is in
  // the reply's kind, checked next.
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  EXPECT_EQ(kind, static_cast<std::uint8_t>(wire::ReplyKind::error_word));
  conn_close(r.connection);
}

TEST_F(TcpLoginTest, ABreakGoesOutAndTheConnectionStaysUsable) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  ASSERT_NE(protocol_idle_hook(r.connection), nullptr);
  // The hook passed along is the one the connection's own protocol supplies; the in-process driver
  // has none, and its test passes nullptr.
  conn_send_break(r.connection, protocol_idle_hook(r.connection));
  EXPECT_EQ(connection_record(r.connection)->break_status, 0);
  std::uint8_t kind = 0;
  // A full round trip after the break shows that the next request still gets a reply of its own.
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  conn_close(r.connection);
}

TEST_F(TcpLoginTest, WrongPasswordIsAServerError) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "bad", tcp_options(server.port())), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidLogin);
  // The origin tells a refusal by a server that was reached from a failure on the way to it, which
  // the closed-port test expects as network.
  EXPECT_EQ(r.origin, wire::ErrorOrigin::server);
  EXPECT_EQ(r.connection, 0u);
}

TEST_F(TcpLoginTest, AKilledServerFailsTheNextRequestAsLost) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  // The server dies while the connection is idle, so it is the next request that has to discover
  // the loss.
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
  // No request is outstanding, so only this polling lets the client read the shutdown notice. The
  // state is awaited first so that the request below meets a connection already marked lost.
  while (connection_record(r.connection)->state != kConnLost && std::chrono::steady_clock::now() < deadline)
    cl_idle_poll(true);
  std::uint8_t kind = 0;
  // The request reports the reason the server gave, not a general connection loss.
  EXPECT_EQ(wire::status_code(exchange_one(r.connection, &kind)), err::kServerShutdown);
  conn_close(r.connection);
}

TEST(TcpLogin, AClosedPortFailsWithinASecond) {
  // Starting a real server and letting it go yields a valid port number on which nothing listens
  // any more.
  const std::uint16_t port = [] {
    dataserver::testing::TempDataFolder f;
    dataserver::testing::ServerProcess s(f.dir());
    return s.port();  // free again once the server has stopped
  }();
  const auto start = std::chrono::steady_clock::now();
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(port)), nullptr, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // The whole word is compared, category included: the in-process driver reports the same
  // kNotPublished code under kCategoryInternal.
  EXPECT_EQ(r.error, wire::make_status_word(err::kCategoryTcp, err::kNotPublished));
  EXPECT_EQ(r.origin, wire::ErrorOrigin::network);
}

// A listener on loopback that takes connections, sends each the bytes it
// was given and then never says anything more; its sockets stay open
// until it goes.
class SilentServer {
 public:
  explicit SilentServer(std::vector<std::uint8_t> greeting) : greeting_(std::move(greeting)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // The port in the address is still 0, so bind picks a free one and getsockname reads it back.
    // If any step fails, port_ stays 0, which the test checks before it logs in.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
    // With nothing to send no thread is needed: the kernel completes the connection from the
    // listen queue without an accept, and the client simply hears nothing.
    if (!greeting_.empty()) {
      thread_ = std::thread([this] {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        // Written on the accepting thread and read in the destructor only after the join, so it
        // needs no lock.
        accepted_ = fd;
        // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
        // SIGPIPE.
        [[maybe_unused]] const ssize_t n = ::send(fd, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
      });
    }
  }
  ~SilentServer() {
    ::shutdown(listener_, SHUT_RDWR);  // ends an accept still waiting
    // There is no thread to join after an empty greeting or a failed setup. The descriptors are
    // closed only after the join, so the thread cannot be using one that has been closed.
    if (thread_.joinable()) thread_.join();
    if (accepted_ >= 0) ::close(accepted_);
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  std::vector<std::uint8_t> greeting_;
  int listener_ = -1;
  int accepted_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// One in-band frame of the TCP transport around body.
std::vector<std::uint8_t> frame(std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> out(wire::kFrameHeaderBytes);
  // The size in the header counts the body alone, without the header's own bytes.
  wire::write_frame_header(out.data(), wire::FrameKind::in_band, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Counts only the calling thread, so the work of SilentServer's thread does not enter the client's
// figure.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Whatever step the server falls silent at, the client waits on its socket
// instead of spinning, and gives up at its wait limit.
TEST(TcpLogin, ASilentServerCostsNoCpuAndFailsAtTheWaitLimit) {
  const std::vector<std::uint8_t> acceptance = frame({0, 0, 0, 0});
  std::vector<std::uint8_t> first_message(wire::kOobPayloadOffset);
  wire::write_oob_message(first_message, wire::OobKind::text, 0);
  std::vector<std::uint8_t> greeted = acceptance;
  // The message's leading transport bytes are cut off because on the wire the frame header stands
  // in their place.
  const auto first = frame({first_message.begin() + wire::kMessageTransportBytes, first_message.end()});
  greeted.insert(greeted.end(), first.begin(), first.end());
  // Each case lets the login get one step further than the one before, so the wait at each step is
  // measured separately.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> greeting;
  } cases[] = {
      {"no acceptance word", {}},
      {"an acceptance word but no first message", acceptance},
      {"a greeting but no answer to the login", greeted},
  };
  const std::uint32_t kept = protocol_settings().wait_limit_ms;
  // The limit is a shared setting, so the old value is kept and put back after the loop.
  protocol_settings().wait_limit_ms = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SilentServer server(c.greeting);
    ASSERT_NE(server.port(), 0);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", tcp_options(server.port())), nullptr, nullptr);
    const double cpu = thread_cpu_seconds() - cpu_start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(r.error, 0u);
    EXPECT_EQ(r.connection, 0u);
    // The bounds follow from the 1.5 s limit: 1.4 leaves a little room for the timers, and 5.0
    // allows for a slow machine while still catching a wait that ignores the limit.
    EXPECT_GE(wall, 1.4);
    EXPECT_LT(wall, 5.0);
    // A client that spins uses about as much CPU as wall time. For a wait of 1.5 s the allowance
    // is 0.375 s.
    EXPECT_LT(cpu, wall / 4) << "the wait used " << cpu << " s of CPU in " << wall << " s";
  }
  protocol_settings().wait_limit_ms = kept;
}

// 70000 does not fit a 16-bit port. Cut down to 16 bits it would become 4464, so it has to be
// refused before any such conversion.
TEST(TcpLogin, ANumericServiceOutOfRangeIsRefused) {
  LoginResult r = dbms_login("Acqua", "tcp", request_for("op1", "pw1", "\\o127.0.0.1:70000"), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidConnectOptions);
}

// Runs the server inside the test process: the environment names its data folder, and the
// registered server object answers logins over "mem".
class MemLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRENVOX_DATA_DIR", folder.dir().c_str(), 1);
    set_inprocess_server(&server);
  }
  void TearDown() override {
    // Withdraws the server while it still exists; the member is destroyed only after TearDown, so
    // the registered pointer does not outlive it.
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
  // There is no idle hook for the in-process protocol, so the break below is sent with none.
  EXPECT_EQ(protocol_idle_hook(r.connection), nullptr);
  conn_send_break(r.connection, nullptr);
  EXPECT_EQ(connection_record(r.connection)->break_status, 0);
  std::uint8_t kind = 0;
  EXPECT_EQ(exchange_one(r.connection, &kind), 0u);
  conn_close(r.connection);
}

// The server works on the client's thread, which cannot leave its wait:
// the server stops at the client's wait limit and says so.
TEST_F(MemLoginTest, WorkInProcessEndsAtTheClientsWaitLimit) {
  setenv("BRENVOX_DATASERVER_TEST_REPLIES", "1", 1);
  const std::uint32_t kept = protocol_settings().wait_limit_ms;
  // At 500 ms the first delay of 100 ms fits within the limit and the second of 5000 ms does not.
  protocol_settings().wait_limit_ms = 500;
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw1", ""), nullptr, nullptr);
  ASSERT_EQ(r.error, 0u);
  std::vector<std::uint8_t> reply;
  // Shows first that the server knows the verb and completes it, so the error below can only come
  // from the longer delay.
  EXPECT_EQ(exchange(r.connection, delay_request(100), &reply), 0u);
  EXPECT_EQ(reply[wire::kReplyKindOffset], static_cast<std::uint8_t>(wire::ReplyKind::done));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(r.connection, delay_request(5000), &reply), 0u);
  // 2000 ms lies between the 500 ms limit and the 5000 ms delay, so passing means the work was cut
  // short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(reply[wire::kReplyKindOffset], static_cast<std::uint8_t>(wire::ReplyKind::error_word));
  // The exchange itself succeeded with status 0; the timeout is read from the first word of the
  // reply.
  EXPECT_EQ(wire::status_code(wire::load_u32(reply.data() + wire::kReplyWordsOffset, wire::host_order())),
            err::kAbortTimeout);
  protocol_settings().wait_limit_ms = kept;
  unsetenv("BRENVOX_DATASERVER_TEST_REPLIES");
  conn_close(r.connection);
}

TEST_F(MemLoginTest, RefusedInProcess) {
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw2", ""), nullptr, nullptr);
  EXPECT_EQ(wire::status_code(r.error), err::kInvalidLogin);
  // The refusal counts as the server's even though it runs in the same process, just as over TCP.
  EXPECT_EQ(r.origin, wire::ErrorOrigin::server);
}

TEST_F(MemLoginTest, NoDataFolderMeansNotPublished) {
  // Replaces the folder set in SetUp after the server was registered, so the variable has to be
  // read no earlier than the login. TearDown unsets it.
  setenv("BRENVOX_DATA_DIR", (folder.root() + "/none").c_str(), 1);
  LoginResult r = dbms_login("Acqua", "mem", request_for("op1", "pw1", ""), nullptr, nullptr);
  EXPECT_EQ(r.error, wire::make_status_word(err::kCategoryInternal, err::kNotPublished));
}

}  // namespace
}  // namespace brenvox::net
