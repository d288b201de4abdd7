// A server connection's protocol over a recording link: acceptance, login
// accepted and refused, byte order, requests after the login, broken
// messages and the terminate message.
#include "dataserver/server/server_connection.h"

#include <gtest/gtest.h>

#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "engine/base/error_codes.h"
#include "engine/wire/login_message.h"
#include "engine/wire/message_header.h"
#include "engine/wire/oob_message.h"

namespace dataserver::server_connection_test {
namespace {

using namespace brenvox::wire;

// Records the stream with the message, since the terminate test checks which of the two carried
// it.
struct Sent {
  Stream stream;
  std::vector<std::uint8_t> message;
};

// Keeps every message in order, so tests can count the replies and also prove that none was sent.
class ConnectionRecordingLink : public PeerLink {
 public:
  void send(Stream stream, std::vector<std::uint8_t> message) override { sent.push_back({stream, std::move(message)}); }
  std::vector<Sent> sent;
};

// A sent message back in a whole reply buffer, transport area included.
std::array<std::uint8_t, kLoginReplyBytes> as_reply(const std::vector<std::uint8_t>& message) {
  // Messages reach the link without the 8 bytes of transport area, while the reader's offsets
  // count from the start of that area. The copy therefore starts at byte 8. A short message leaves
  // zeros behind it, and a long one is cut to fit.
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  std::copy_n(message.begin(), std::min(message.size(), buffer.size() - 8), buffer.begin() + 8);
  return buffer;
}

class ServerConnectionTest : public ::testing::Test {
 protected:
  // No test here adds an account: op1 with password pw1 is there once the folder and the server
  // are set up. The connection starts out neither accepted nor logged in.
  void SetUp() override {
    std::string error;
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
    connection = std::make_unique<ServerConnection>(*server, link, brenvox::err::kCategoryTcp);
  }
  testing::TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  ConnectionRecordingLink link;
  std::unique_ptr<ServerConnection> connection;
};

// accept() sends two messages: a word of four zero bytes, then an out-of-band message. Eight bytes
// are put in front of the second because its reader, too, expects the transport area.
TEST_F(ServerConnectionTest, AcceptSendsTheWordAndAFirstMessageThatIsNoRefusal) {
  connection->accept();
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0].message, std::vector<std::uint8_t>(4, 0));
  std::vector<std::uint8_t> first(8, 0);
  first.insert(first.end(), link.sent[1].message.begin(), link.sent[1].message.end());
  auto m = read_oob_message(first);
  ASSERT_TRUE(m);
  EXPECT_NE(m->kind, static_cast<std::uint32_t>(OobKind::terminate));
}

TEST_F(ServerConnectionTest, LoginAcceptedInEitherByteOrder) {
  for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
    // A link for each round, so that exactly one message is expected each time.
    ConnectionRecordingLink own;
    ServerConnection c(*server, own, brenvox::err::kCategoryTcp);
    // Logs in as "OP1" while the connection later reports "op1": the case of the name doesn't
    // matter, and the stored spelling is the one kept.
    ASSERT_TRUE(c.receive(Stream::in_band, testing::login_message("OP1", "pw1", order)));
    ASSERT_EQ(own.sent.size(), 1u);
    const LoginReply r = read_login_reply(as_reply(own.sent[0].message));
    EXPECT_EQ(r.kind, static_cast<std::uint8_t>(ReplyKind::done));
    EXPECT_EQ(r.error_word, 0u);
    // The reply tells the client whether its byte order is the server's, so it is true in just one
    // of the two rounds.
    EXPECT_EQ(r.same_order, order == host_order());
    EXPECT_EQ(r.brand, "Quorvant");
    EXPECT_EQ(r.zone, server->zone());
    EXPECT_TRUE(c.logged_in());
    EXPECT_EQ(c.user(), "op1");
    EXPECT_EQ(c.client_order(), order);
    EXPECT_FALSE(c.finished());
  }
}

TEST_F(ServerConnectionTest, ConnectionIdsAreUniqueWithinTheServer) {
  ConnectionRecordingLink a_link, b_link;
  // Both connections are alive at once and belong to the same user, so only the connection itself
  // can make word_28 differ.
  ServerConnection a(*server, a_link, brenvox::err::kCategoryTcp), b(*server, b_link, brenvox::err::kCategoryTcp);
  ASSERT_TRUE(a.receive(Stream::in_band, testing::login_message("op1", "pw1")));
  ASSERT_TRUE(b.receive(Stream::in_band, testing::login_message("op1", "pw1")));
  EXPECT_NE(read_login_reply(as_reply(a_link.sent[0].message)).word_28,
            read_login_reply(as_reply(b_link.sent[0].message)).word_28);
}

// A wrong password, an empty one, an unknown user and an empty name all get the same code, so the
// reply doesn't tell which part was wrong.
TEST_F(ServerConnectionTest, RefusalsReadAlikeAndEndTheConnection) {
  struct Case {
    const char* user;
    const char* password;
  } cases[] = {{"op1", "wrong"}, {"op1", ""}, {"nobody", "pw1"}, {"", "pw1"}};
  for (const Case& c : cases) {
    ConnectionRecordingLink own;
    ServerConnection conn(*server, own, brenvox::err::kCategoryTcp);
    // True although the login fails: the message was well formed and got an answer. The end of the
    // connection shows in finished(), and in the false that even a correct login gets afterwards.
    ASSERT_TRUE(conn.receive(Stream::in_band, testing::login_message(c.user, c.password)));
    ASSERT_EQ(own.sent.size(), 1u) << c.user;
    const LoginReply r = read_login_reply(as_reply(own.sent[0].message));
    EXPECT_EQ(r.kind, static_cast<std::uint8_t>(ReplyKind::error_word));
    EXPECT_EQ(r.origin, static_cast<std::uint8_t>(ErrorOrigin::server));
    EXPECT_EQ(status_code(r.error_24), brenvox::err::kInvalidLogin) << c.user << "/" << c.password;
    EXPECT_FALSE(conn.logged_in());
    EXPECT_TRUE(conn.finished());
    EXPECT_FALSE(conn.receive(Stream::in_band, testing::login_message("op1", "pw1")));
  }
}

TEST_F(ServerConnectionTest, AResumeTokenStandsForThePasswordOnceAndBringsNoOtherToken) {
  // Logs in on a fresh connection each time, so that a token is all that can carry over from one
  // attempt to the next.
  auto login = [&](const std::string& user, const std::string& password, const ResumeToken& resume) {
    ConnectionRecordingLink own;
    ServerConnection c(*server, own, brenvox::err::kCategoryTcp);
    EXPECT_TRUE(c.receive(Stream::in_band, testing::login_message(user, password, host_order(), resume)));
    EXPECT_EQ(own.sent.size(), 1u);
    return std::make_pair(c.logged_in(), read_login_reply(as_reply(own.sent.at(0).message)));
  };
  const auto [in, first] = login("op1", "pw1", {});
  ASSERT_TRUE(in);
  ASSERT_NE(first.resume, ResumeToken{});
  ResumeToken forged = first.resume;
  // One changed bit is enough for refusal. The real token is tried after the forged one, which
  // shows that the failed attempt didn't use it up.
  forged[11] ^= 0x80;
  EXPECT_FALSE(login("op1", "wrong", forged).first);
  // The password is wrong on purpose, so only the token can have let the user in. The reply
  // carries an empty token, and using the first one again fails.
  const auto [resumed, second] = login("op1", "wrong", first.resume);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(second.resume, ResumeToken{});
  EXPECT_FALSE(login("op1", "wrong", first.resume).first);
  // A refused login issues none.
  EXPECT_EQ(login("op1", "wrong", {}).second.resume, ResumeToken{});
}

TEST_F(ServerConnectionTest, ABrokenLoginEndsTheConnectionWithoutAReply) {
  std::vector<std::uint8_t> m = testing::login_message("op1", "pw1");
  m.pop_back();  // the length field no longer agrees
  EXPECT_FALSE(connection->receive(Stream::in_band, m));
  // An empty message is refused as well, and neither of the two gets a reply.
  EXPECT_FALSE(connection->receive(Stream::in_band, {}));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ServerConnectionTest, EveryRequestAfterTheLoginGetsOneReply) {
  ASSERT_TRUE(connection->receive(Stream::in_band, testing::login_message("op1", "pw1")));
  std::vector<std::uint8_t> request(44, 0);
  // The offset constants count from the start of the whole buffer, so 8 is taken off for a message
  // without its transport area.
  request[kRequestKindOffset - 8] = 59;  // a kind no handler takes
  ASSERT_TRUE(connection->receive(Stream::in_band, request));
  // After a login, a second login message is treated as just another request and gets the "not
  // implemented" answer.
  ASSERT_TRUE(connection->receive(Stream::in_band, testing::login_message("op1", "pw1")));
  // The login's reply comes first, so the two refused requests are answered at indexes 1 and 2.
  ASSERT_EQ(link.sent.size(), 3u);
  for (int i : {1, 2}) {
    const auto& m = link.sent[static_cast<std::size_t>(i)].message;
    ASSERT_GE(m.size(), 20u);
    EXPECT_EQ(m[kReplyKindOffset - 8], static_cast<std::uint8_t>(ReplyKind::error_word));
    EXPECT_EQ(status_code(load_u32(m.data() + 16, host_order())), brenvox::err::kNotImplemented);
  }
  // A request shorter than its header breaks the protocol.
  EXPECT_FALSE(connection->receive(Stream::in_band, std::vector<std::uint8_t>(10, 0)));
}

TEST_F(ServerConnectionTest, BreaksAreTakenAndShortOutOfBandMessagesRefused) {
  std::uint8_t buffer[kBreakMessageBytes];
  write_oob_message(buffer, OobKind::break_request, 0);
  // Only bytes 8 to 15 are passed on, as the transport area isn't part of a message. The break is
  // accepted even though nobody has logged in.
  EXPECT_TRUE(connection->receive(Stream::out_of_band, std::vector<std::uint8_t>(buffer + 8, buffer + 16)));
  EXPECT_FALSE(connection->receive(Stream::out_of_band, std::vector<std::uint8_t>(3, 0)));
  EXPECT_TRUE(link.sent.empty());
}

// The code sent joins the category given to the constructor with the reason given to terminate(),
// so one reason reads differently on another transport.
TEST_F(ServerConnectionTest, TerminateCarriesTheReasonInTheTransportsFamily) {
  connection->terminate(brenvox::err::kServerShutdown);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].stream, Stream::out_of_band);
  std::vector<std::uint8_t> buffer(8, 0);
  buffer.insert(buffer.end(), link.sent[0].message.begin(), link.sent[0].message.end());
  auto m = read_oob_message(buffer);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, static_cast<std::uint32_t>(OobKind::terminate));
  EXPECT_EQ(m->code, make_status_word(brenvox::err::kCategoryTcp, brenvox::err::kServerShutdown));
}

}  // namespace
}  // namespace dataserver::server_connection_test
