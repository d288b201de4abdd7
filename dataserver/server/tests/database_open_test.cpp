// Opening and closing a DAL database on a logged-in connection: the
// dictionary reply and its open-time check on the client's side, the reply
// that asks for more room and the open sent again, unknown databases and
// users, the close and the statement log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/database_open_handlers.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_log.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/database_names.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/dictionary_open.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::database_open_test {
namespace {

using namespace brenvox::wire;

// A reply of kind 6 carries the dictionary, 23 asks for more room and 1 carries an error word. The
// word read by word24 is therefore a database number, a size or a status, and a test has to check
// the kind before it trusts the word.
constexpr std::uint8_t kDictionaryReply = 6, kNeedsRoom = 23, kErrorWordReply = 1;
constexpr std::uint32_t kFirstRoom = testing::kFirstOpenRoom;

class RecordingLink : public PeerLink {
 public:
  // Keeps the latest message only, so a reply must be read before the next request on any
  // connection that shares this link.
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

std::uint8_t kind_of(const std::vector<std::uint8_t>& reply) { return testing::reply_kind(reply); }
std::uint32_t word24(const std::vector<std::uint8_t>& reply) { return testing::reply_word24(reply); }
brenvox::ErrorCode error_of(const std::vector<std::uint8_t>& reply) { return status_code(word24(reply)); }

// Connections are locals of the test bodies and hold references to the server and the link, so
// they must go before these members do. SetUp adds op2 only; op1 has to come with the data folder.
class DatabaseOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
    // The database is made after the server context was opened, so the tests also need the server
    // to find a database that was not there when it started.
    ASSERT_EQ(catalog::create_catalogued_database(*store::open_site(folder.dir(), nullptr), "demo", "op1", &error), CreateDatabase::created)
        << error;
  }
  std::vector<std::uint8_t> ask(ServerConnection& c, const std::vector<std::uint8_t>& request) {
    // A refused request must return true here as well: the refusal is in the reply, not in the
    // result of receive.
    EXPECT_TRUE(c.receive(Stream::in_band, request));
    return link.last;
  }
  std::unique_ptr<ServerConnection> logged_in(const char* user, const char* password) {
    auto c = std::make_unique<ServerConnection>(*server, link, brenvox::err::kCategoryTcp);
    // Checks only that the message was taken. The login reply itself is not looked at, so a
    // refused login shows up at the next request.
    EXPECT_TRUE(c->receive(Stream::in_band, testing::login_message(user, password)));
    return c;
  }
  testing::TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  RecordingLink link;
};

TEST_F(DatabaseOpenTest, OpenAnswersACheckedDictionaryAndCloseForgetsIt) {
  auto c = logged_in("op1", "pw1");
  // Asked for in capitals although it was created as "demo": the name is matched without regard to
  // case, and the log lines checked below carry the created spelling.
  const auto reply = ask(*c, testing::open_request(brenvox::op::kOpenDatabase, "DEMO", kFirstRoom));
  ASSERT_EQ(kind_of(reply), kDictionaryReply) << error_of(reply);
  const std::uint32_t number = word24(reply);
  EXPECT_NE(number, 0u);
  // The client's open-time check accepts the whole reply, transport area included.
  std::vector<std::uint8_t> whole(kMessageTransportBytes, 0);
  // The offsets in dict count from the start of the transport area, which the reply on the link
  // does not have. The zeros in front make kUserName point at the right bytes.
  whole.insert(whole.end(), reply.begin(), reply.end());
  OpenedDictionary opened;
  EXPECT_EQ(open_dictionary_buffer(whole, host_order(), &opened), brenvox::err::kOk);
  // New objects are owned under the user's own name, as a reopened dictionary shows them.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data() + dict::kUserName)), "op1");

  EXPECT_EQ(kind_of(ask(*c, testing::close_request(number))), static_cast<std::uint8_t>(ReplyKind::done));
  // The same number closed a second time is unknown, which shows that the first close really
  // dropped it.
  EXPECT_EQ(error_of(ask(*c, testing::close_request(number))), brenvox::err::kUnknownDatabase);

  // The log is read while the server is still running, so each line must have reached the file by
  // the time its request is answered.
  std::ifstream log(statement_log_path(folder.dir()));
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("user op1: open database demo"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("user op1: close database demo"), std::string::npos) << text.str();
}

TEST_F(DatabaseOpenTest, ASmallRoomGetsTheSizeNeededAndTheOpenSentAgainFits) {
  auto c = logged_in("op1", "pw1");
  const auto first = ask(*c, testing::open_request(brenvox::op::kOpenDatabase, "demo", 64));
  ASSERT_EQ(kind_of(first), kNeedsRoom);
  const std::uint32_t needed = word24(first);
  EXPECT_GT(needed, 64u);
  // One byte less than the size named is still too little, and asking again with too little room
  // gets the same kind of answer, not an error.
  EXPECT_EQ(kind_of(ask(*c, testing::open_request(brenvox::request_kind::kOpenDatabaseAgain, "demo", needed - 1))), kNeedsRoom);
  const auto again = ask(*c, testing::open_request(brenvox::request_kind::kOpenDatabaseAgain, "demo", needed));
  ASSERT_EQ(kind_of(again), kDictionaryReply);
  // The size asked for is exactly that of the reply as sent, without the transport area.
  EXPECT_EQ(again.size(), needed);
}

TEST_F(DatabaseOpenTest, UnknownDatabasesAndStrangersAreRefused) {
  auto c = logged_in("op1", "pw1");
  // A missing name, a path, an empty name and a file name all get the same error, so the reply
  // does not tell them apart.
  for (const char* name : {"nosuch", "../data/catalog", "", "demo.db", "a/b"}) {
    const auto reply = ask(*c, testing::open_request(brenvox::op::kOpenDatabase, name, kFirstRoom));
    EXPECT_EQ(kind_of(reply), kErrorWordReply) << name;
    EXPECT_EQ(error_of(reply), brenvox::err::kUnknownDatabase) << name;
  }
  // Every open above failed, so this connection has no database open for the number 1 to name.
  EXPECT_EQ(error_of(ask(*c, testing::close_request(1))), brenvox::err::kUnknownDatabase);
  // op2 is a user of the server but not of the database.
  auto stranger = logged_in("op2", "pw2");
  EXPECT_EQ(error_of(ask(*stranger, testing::open_request(brenvox::op::kOpenDatabase, "demo", kFirstRoom))), brenvox::err::kAccessDeniedUnknownUser);
}

}  // namespace
}  // namespace dataserver::database_open_test
