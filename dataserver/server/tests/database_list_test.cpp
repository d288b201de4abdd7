// The list of DAL databases: the databases the user belongs to, in their
// server numbers' order, laid out where the request says; and the refusal
// of requests whose places fall outside their row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/database_names.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/database_list_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"

namespace dataserver::database_list_test {
namespace {

using namespace brenvox::wire;

// Checks the database list from request to decoded rows, through a real server connection on a
// temporary data folder. A test starts from a well-formed request, may damage it, and turns it
// into message bytes. The fixture's ask logs in and sends those bytes, and the recording link
// keeps the reply. The listing test decodes that reply with the same request that asked for it,
// since the request alone says where each column lies. The refusal test reads the error word
// instead.
constexpr std::size_t list_t = kMessageTransportBytes;
// Header offsets count from the start of the transport area, which recorded replies lack, so its
// size comes off to index into a reply.
constexpr std::size_t kRowsAt = kRowBlockHeaderBytes - list_t;
constexpr std::uint8_t kErrorWordReply = 1;

// Keeps the latest message alone, so a reply must be read before the next one replaces it.
class ListRecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

// id INTEGER at 0, name VARCHAR(31) at 4, access CHAR(3) at 37, the null
// indicators from 40: a row of 44 bytes.
DatabaseListRequest full_request() {
  DatabaseListRequest r;
  r.row_length = 44;
  // The name takes a two-byte length and 31 characters, 33 bytes from 4, so access starts at 37
  // and ends at 40, where the indicators begin.
  r.fields[kListId] = {true, 0, 40};
  r.fields[kListName] = {true, 4, 41};
  r.fields[kListAccess] = {true, 37, 42};
  return r;
}

// The request as the server receives it, without its transport area.
std::vector<std::uint8_t> sent(const DatabaseListRequest& r) {
  // Built at full size because the field offsets include the transport area, which is cut off on
  // return.
  std::vector<std::uint8_t> m(kDatabaseListRequestBytes, 0);
  write_database_list_request(r, host_order(), m.data());
  store_u32(m.data() + kRequestCapacityOffset, kDatabaseListReplySize - list_t, host_order());
  return {m.begin() + list_t, m.end()};
}

// The databases are created one after another, demo, plant, private, and the listing test relies
// on their numbers rising in that order.
class DatabaseListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
    for (const auto& [name, creator] : {std::pair{"demo", "op1"}, {"plant", "op1"}, {"private", "op2"}}) {
      ASSERT_EQ(catalog::create_catalogued_database(*store::open_site(folder.dir(), nullptr), name, creator, &error), CreateDatabase::created)
          << error;
    }
  }
  std::vector<std::uint8_t> ask(const char* user, const char* password, const std::vector<std::uint8_t>& request) {
    // A fresh connection for each call, so one refused request cannot affect the next. The login's
    // reply also lands in the link, and the request's reply then overwrites it.
    ServerConnection c(*server, link, brenvox::err::kCategoryTcp);
    EXPECT_TRUE(c.receive(Stream::in_band, testing::login_message(user, password)));
    EXPECT_TRUE(c.receive(Stream::in_band, request));
    return link.last;
  }
  testing::TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  ListRecordingLink link;
};

struct Row {
  std::uint32_t id;
  std::string name;
  std::string access;
};

// Decodes a reply by the offsets in r, which must be the request that produced it, with a row
// length above zero or the loop would not advance. A reply of another kind gives no rows.
std::vector<Row> rows_of(const std::vector<std::uint8_t>& reply, const DatabaseListRequest& r) {
  std::vector<Row> rows;
  if (testing::reply_kind(reply) != reply::kRows) return rows;
  // Stops when less than a whole row remains: with 44-byte rows, 50 leftover bytes give one more
  // row and 6 are ignored.
  for (std::size_t at = kRowsAt; at + r.row_length <= reply.size(); at += r.row_length) {
    const std::uint8_t* row = reply.data() + at;
    // The name's characters follow this two-byte length.
    const std::uint16_t length = load_u16(row + r.fields[kListName].data_offset, host_order());
    rows.push_back({load_u32(row + r.fields[kListId].data_offset, host_order()),
                    std::string(reinterpret_cast<const char*>(row + r.fields[kListName].data_offset + 2), length),
                    std::string(reinterpret_cast<const char*>(row + r.fields[kListAccess].data_offset), 3)});
  }
  return rows;
}

TEST_F(DatabaseListTest, ListsTheUsersDatabasesInNumberOrder) {
  const DatabaseListRequest r = full_request();
  const auto mine = rows_of(ask("op1", "pw1", sent(r)), r);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].name, "demo");
  EXPECT_EQ(mine[1].name, "plant");
  EXPECT_LT(mine[0].id, mine[1].id);
  EXPECT_EQ(mine[0].access, "DBA");

  const auto theirs = rows_of(ask("op2", "pw2", sent(r)), r);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].name, "private");
  // Numbers run across users: op2's database was created last, so its number is above both of
  // op1's.
  EXPECT_GT(theirs[0].id, mine[1].id);
}

TEST_F(DatabaseListTest, RefusesPlacesOutsideTheRow) {
  struct Case {
    const char* what;
    void (*spoil)(DatabaseListRequest&);
  };
  // Each case slips past the 44-byte row by little or by far: a name at 12 ends at 45, an id at 41
  // also ends at 45, and an indicator at 44 is one past the last byte, 43. The huge case raises
  // reply size and row length together, so comparing one with the other would not reveal it.
  const Case cases[] = {
      {"no row", [](DatabaseListRequest& r) { r.row_length = 0; }},
      {"row beyond the reply", [](DatabaseListRequest& r) { r.row_length = kDatabaseListReplySize + 1; }},
      {"huge reply and row", [](DatabaseListRequest& r) { r.reply_size = r.row_length = 0x7FFFFFFF; }},
      {"name past the row end", [](DatabaseListRequest& r) { r.fields[kListName].data_offset = 12; }},
      {"id past the row end", [](DatabaseListRequest& r) { r.fields[kListId].data_offset = 41; }},
      {"access at the row end", [](DatabaseListRequest& r) { r.fields[kListAccess].data_offset = 44; }},
      {"null indicator at the row end", [](DatabaseListRequest& r) { r.fields[kListName].null_offset = 44; }},
      {"offsets far away", [](DatabaseListRequest& r) { r.fields[kListId].data_offset = 0xFFFF; }},
  };
  for (const Case& c : cases) {
    // Starts again from a sound request, so damage from one case does not carry into the next.
    DatabaseListRequest r = full_request();
    c.spoil(r);
    const auto reply = ask("op1", "pw1", sent(r));
    EXPECT_EQ(testing::reply_kind(reply), kErrorWordReply) << c.what;
    EXPECT_EQ(testing::reply_error(reply), brenvox::err::kRecordInconsistent) << c.what;
  }

  // A position word that names no column, and a request cut short.
  auto bad_position = sent(full_request());
  // The offset 56 includes the transport area, already removed from these bytes.
  store_u16(bad_position.data() + 56 - list_t, 7, host_order());
  auto short_request = sent(full_request());
  short_request.resize(short_request.size() - 4);
  for (const auto& m : {bad_position, short_request})
    EXPECT_EQ(testing::reply_error(ask("op1", "pw1", m)), brenvox::err::kRecordInconsistent);
}

}  // namespace
}  // namespace dataserver::database_list_test
