// UPDATE, DELETE and INSERT requests on a logged-in connection: the
// server's own check of the user's right to change a table, and records
// whose rows do not read back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/server/user_admin.h"
#include "dataserver/store/sqlite/database_files.h"
#include "dataserver/store/sqlite/sqlite_statement.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/format_errors.h"
#include "engine/wire/packed_layout.h"

namespace dataserver::testing {
namespace {

using namespace brenvox;

constexpr std::uint32_t kMetersId = 2;
constexpr std::uint32_t kReply = 1024;
constexpr std::uint8_t kRowsAffectedReply = 5;

class RecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

class ChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", kSelectFixture, "op1", &error)) << error;
    // op2 is a user of the database without any right on its tables.
    ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database_file_path(folder.dir(), "demo").c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(sqlite::exec_sql(db, "INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2')", &error));
    sqlite3_close(db);
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
  }
  std::unique_ptr<ServerConnection> open_as(const char* user, const char* password) {
    auto c = std::make_unique<ServerConnection>(*server, link, wire::code::kCategoryTcp);
    EXPECT_TRUE(c->receive(Stream::in_band, login_message(user, password)));
    EXPECT_TRUE(c->receive(Stream::in_band, open_request(kOpenRequest, "demo", kFirstOpenRoom)));
    EXPECT_EQ(reply_kind(link.last), 6);
    database = reply_word24(link.last);
    return c;
  }
  std::vector<std::uint8_t> ask(ServerConnection& c, StatementRecord record) {
    EXPECT_TRUE(c.receive(Stream::in_band, statement_request(record, kReply)));
    return link.last;
  }
  TableReference meters() const { return {database, wire::make_object_key(wire::OK_TABLE, kMetersId)}; }
  // A one-row INSERT into meters of a new serial, every other column not
  // given.
  InsertRowStatement new_meter_row() const {
    InsertRowStatement r;
    r.table = meters();
    std::vector<ColumnDescriptor> columns(4);
    for (std::uint16_t i = 0; i < 4; ++i) columns[i].type = meters_type(static_cast<std::uint16_t>(i + 1));
    r.stored_length = static_cast<std::uint16_t>(compute_row_layout(4, columns.data()));
    r.row.assign(wire::packed::insert_row_record_bytes(r.stored_length + wire::packed::kStoredRowExtra) -
                     wire::packed::kInsertRow,
                 3);
    const std::int32_t serial = 500;
    r.row[columns[0].null_offset] = 0;
    std::memcpy(r.row.data() + columns[0].data_offset, &serial, sizeof serial);
    return r;
  }

  TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  RecordingLink link;
  std::uint32_t database = 0;
};

TEST_F(ChangeTest, AUserWithoutTheRightToChangeATableIsRefused) {
  auto stranger = open_as("op2", "pw2");
  DeleteStatement d;
  d.table = meters();
  d.all_rows = 1;
  EXPECT_EQ(reply_word24(ask(*stranger, std::move(d))), wire::object_violation(wire::PRIV_DELETE));
  UpdateStatement u;
  u.table = meters();
  u.all_rows = 1;
  u.sets.push_back({kCustomer, integer(9)});
  EXPECT_EQ(reply_word24(ask(*stranger, std::move(u))), wire::object_violation(wire::PRIV_UPDATE));
  EXPECT_EQ(reply_word24(ask(*stranger, new_meter_row())), wire::object_violation(wire::PRIV_INSERT));

  // The owner's same delete goes through.
  auto owner = open_as("op1", "pw1");
  DeleteStatement all;
  all.table = meters();
  all.all_rows = 1;
  const auto reply = ask(*owner, std::move(all));
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply);
  EXPECT_GT(reply_word24(reply), 0u);
}

TEST_F(ChangeTest, RowsThatDoNotReadBackAreRefused) {
  auto owner = open_as("op1", "pw1");
  InsertRowStatement wrong_length = new_meter_row();
  ++wrong_length.stored_length;
  EXPECT_EQ(reply_error(ask(*owner, std::move(wrong_length))), wire::format_code::kRecordInconsistent);
  // An encoded row whose items run past its bytes.
  InsertRowStatement broken = new_meter_row();
  broken.encoded = 1;
  broken.stored_length = 3;
  broken.row.assign(broken.row.size(), 0);
  broken.row[1] = 200;
  EXPECT_EQ(reply_error(ask(*owner, std::move(broken))), wire::format_code::kRecordInconsistent);
  // The same row, sound, is inserted.
  const auto reply = ask(*owner, new_meter_row());
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply) << reply_error(reply);
  EXPECT_EQ(reply_word24(reply), 1u);
}

}  // namespace
}  // namespace dataserver::testing
