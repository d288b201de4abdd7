// UPDATE, DELETE and INSERT requests on a logged-in connection: the
// server's own check of the user's right to change a table, rows that
// belong to the users a column names, records whose rows do not read back,
// and waits for a lock another connection holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/site/site.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"

namespace dataserver::testing::change_test {
namespace {

using namespace brenvox;

constexpr std::uint32_t kChangeCustomersId = 1;
constexpr std::uint32_t kChangeMetersId = 2;
constexpr std::uint32_t kChangeReply = 1024;
constexpr std::uint8_t kRowsAffectedReply = 5;

class ChangeRecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override {
    last = std::move(message);
    ++sent;
  }
  std::vector<std::uint8_t> last;
  int sent = 0;
};

// The link of a loop that serves many connections: a request that meets a
// lock waits for the loop to retry it.
class LoopLink : public ChangeRecordingLink {
 public:
  bool waits_for_locks_in_loop() const override { return true; }
};

constexpr std::size_t kLockTimeoutOffset = 32;

// The request with the lock timeout of its header set.
std::vector<std::uint8_t> waiting_at_most(std::vector<std::uint8_t> request, std::int32_t ms) {
  wire::store_u32(request.data() + (kLockTimeoutOffset - wire::kMessageTransportBytes), static_cast<std::uint32_t>(ms),
                  wire::host_order());
  return request;
}

// BEGIN, COMMIT or ROLLBACK as the client sends them (the server reads the kind).
std::vector<std::uint8_t> transaction_request(std::uint8_t kind) {
  constexpr std::uint32_t kInlineReply = 152 - wire::kMessageTransportBytes;
  std::vector<std::uint8_t> m(wire::kRequestFormOffset + 1 - wire::kMessageTransportBytes, 0);
  wire::store_u32(m.data() + (wire::kRequestCapacityOffset - wire::kMessageTransportBytes), kInlineReply,
                  wire::host_order());
  m[wire::kRequestKindOffset - wire::kMessageTransportBytes] = kind;
  return m;
}

class ChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", kSelectFixture, "op1", &error)) << error;
    // op2 is a user of the database without any right on its tables.
    ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
    std::unique_ptr<store::Connection> db;
    db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2')", &error));
    db.reset();
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
  }
  std::unique_ptr<ServerConnection> open_as(const char* user, const char* password) { return open_on(link, user, password); }
  std::unique_ptr<ServerConnection> open_on(ChangeRecordingLink& via, const char* user = "op1", const char* password = "pw1") {
    auto c = std::make_unique<ServerConnection>(*server, via, err::kCategoryTcp);
    EXPECT_TRUE(c->receive(Stream::in_band, login_message(user, password)));
    EXPECT_TRUE(c->receive(Stream::in_band, open_request(op::kOpenDatabase, "demo", kFirstOpenRoom)));
    EXPECT_EQ(reply_kind(via.last), 6);
    database = reply_word24(via.last);
    return c;
  }
  std::vector<std::uint8_t> ask(ServerConnection& c, StatementRecord record) {
    EXPECT_TRUE(c.receive(Stream::in_band, statement_request(record, kChangeReply)));
    return link.last;
  }
  // A transaction of c that holds the write lock of the database.
  void hold_lock(ServerConnection& c, ChangeRecordingLink& via, std::int32_t serial) {
    ASSERT_TRUE(c.receive(Stream::in_band, transaction_request(op::kBegin)));
    ASSERT_TRUE(c.receive(Stream::in_band, statement_request(meter_row(serial), kChangeReply)));
    ASSERT_EQ(reply_kind(via.last), kRowsAffectedReply) << reply_error(via.last);
  }
  TableReference customers() const { return {database, wire::make_object_key(wire::OK_TABLE, kChangeCustomersId)}; }
  TableReference meters() const { return {database, wire::make_object_key(wire::OK_TABLE, kChangeMetersId)}; }
  InsertRowStatement new_meter_row() const { return meter_row(500); }
  // A one-row INSERT into meters of that serial, every other column not
  // given.
  InsertRowStatement meter_row(std::int32_t serial) const {
    InsertRowStatement r;
    r.table = meters();
    std::vector<ColumnDescriptor> columns(4);
    for (std::uint16_t i = 0; i < 4; ++i) columns[i].type = meters_type(static_cast<std::uint16_t>(i + 1));
    r.stored_length = static_cast<std::uint16_t>(compute_row_layout(4, columns.data()));
    r.row.assign(wire::packed::insert_row_record_bytes(r.stored_length + wire::packed::kStoredRowExtra) -
                     wire::packed::kInsertRow,
                 3);
    r.row[columns[0].null_offset] = 0;
    std::memcpy(r.row.data() + columns[0].data_offset, &serial, sizeof serial);
    return r;
  }

  TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  ChangeRecordingLink link;
  std::uint32_t database = 0;
};

TEST_F(ChangeTest, AUserWithoutTheRightToChangeATableIsRefused) {
  auto stranger = open_as("op2", "pw2");
  DeleteStatement d;
  d.table = meters();
  d.all_rows = 1;
  EXPECT_EQ(reply_status(ask(*stranger, std::move(d))), wire::object_violation(wire::PRIV_DELETE));
  UpdateStatement u;
  u.table = meters();
  u.all_rows = 1;
  u.sets.push_back({kCustomer, integer(9)});
  EXPECT_EQ(reply_status(ask(*stranger, std::move(u))), wire::object_violation(wire::PRIV_UPDATE));
  EXPECT_EQ(reply_status(ask(*stranger, new_meter_row())), wire::object_violation(wire::PRIV_INSERT));

  // The owner's same delete goes through.
  auto owner = open_as("op1", "pw1");
  DeleteStatement all;
  all.table = meters();
  all.all_rows = 1;
  const auto reply = ask(*owner, std::move(all));
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply);
  EXPECT_GT(reply_word24(reply), 0u);
}

// Every row of customers, one statement each: UPDATE sets the column to
// the value, DELETE takes the rows away.
UpdateStatement update_all(TableReference table, std::uint16_t column, Value value) {
  UpdateStatement u;
  u.table = table;
  u.all_rows = 1;
  u.sets.push_back({column, std::move(value)});
  return u;
}
DeleteStatement delete_all(TableReference table) {
  DeleteStatement d;
  d.table = table;
  d.all_rows = 1;
  return d;
}

TEST_F(ChangeTest, RowsOfTheUserTheOwnerColumnNamesAreTheOnlyOnesAUserWithoutEveryRightChanges) {
  // customers' rows belong to the users their name names; Verdi may read,
  // update and delete the table, and op1 owns it.
  std::string error;
  ASSERT_TRUE(set_row_owner_column(folder.dir(), "DEMO", "Customers", "NAME", &error)) << error;
  ASSERT_TRUE(add_user(folder.dir(), "Verdi", "pw3", false, &error)) << error;
  {
    auto db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("INSERT INTO catalog_users(id, name, name_key) VALUES(6, 'Verdi', 'VERDI');"
                            "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, word)"
                            " VALUES (6, 0, 1, 1, " + std::to_string(wire::PRIV_SELECT | wire::PRIV_UPDATE |
                                                                  wire::PRIV_DELETE) + ")",
                            &error))
        << error;
  }
  EXPECT_FALSE(set_row_owner_column(folder.dir(), "demo", "customers", "nobody", &error));
  EXPECT_EQ(error, "no column nobody in customers");
  EXPECT_FALSE(set_row_owner_column(folder.dir(), "demo", "nothing", "name", &error));
  EXPECT_EQ(error, "no table nothing");

  auto verdi = open_as("Verdi", "pw3");
  // A change that would touch the rows of others too is refused whole.
  EXPECT_EQ(reply_status(ask(*verdi, update_all(customers(), kBalance, integer(9)))),
            wire::object_violation(wire::PRIV_UPDATE));
  EXPECT_EQ(reply_status(ask(*verdi, delete_all(customers()))), wire::object_violation(wire::PRIV_DELETE));
  // Nor may the user give its own row to another, or take one.
  EXPECT_EQ(reply_status(ask(*verdi, update_all(customers(), kName, text("Rossi", char_type(12))))),
            wire::error_word(err::kUpdateRequired, err::kColumnPrivilegeViolation));

  // The table's owner changes every row; once Verdi's is the only one,
  // Verdi changes it.
  auto owner = open_as("op1", "pw1");
  auto reply = ask(*owner, update_all(customers(), kBalance, integer(7)));
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply) << reply_error(reply);
  EXPECT_EQ(reply_word24(reply), 4u);
  {
    auto db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(db && db->execute("DELETE FROM customers WHERE name IS NULL OR name <> 'Verdi'", &error)) << error;
  }
  reply = ask(*verdi, update_all(customers(), kBalance, integer(8)));
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply) << reply_error(reply);
  EXPECT_EQ(reply_word24(reply), 1u);

  // A renamed owner column leaves Verdi no row of its own.
  {
    auto db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(db && db->begin_write(&error)) << error;
    ASSERT_TRUE(catalog::rename_column(db.get(), kChangeCustomersId, kName, "holder", &error)) << error;
    ASSERT_TRUE(db->commit(&error)) << error;
  }
  EXPECT_EQ(reply_status(ask(*verdi, update_all(customers(), kBalance, integer(8)))),
            wire::object_violation(wire::PRIV_UPDATE));
}

TEST_F(ChangeTest, RowsThatDoNotReadBackAreRefused) {
  auto owner = open_as("op1", "pw1");
  InsertRowStatement wrong_length = new_meter_row();
  ++wrong_length.stored_length;
  EXPECT_EQ(reply_error(ask(*owner, std::move(wrong_length))), err::kRecordInconsistent);
  // An encoded row whose items run past its bytes.
  InsertRowStatement broken = new_meter_row();
  broken.encoded = 1;
  broken.stored_length = 3;
  broken.row.assign(broken.row.size(), 0);
  broken.row[1] = 200;
  EXPECT_EQ(reply_error(ask(*owner, std::move(broken))), err::kRecordInconsistent);
  // The same row, sound, is inserted.
  const auto reply = ask(*owner, new_meter_row());
  EXPECT_EQ(reply_kind(reply), kRowsAffectedReply) << reply_error(reply);
  EXPECT_EQ(reply_word24(reply), 1u);
}

TEST_F(ChangeTest, AServingLoopRetriesARequestThatMeetsALockUntilTheLockIsFree) {
  ChangeRecordingLink holder_link;
  LoopLink waiter_link, impatient_link;
  auto holder = open_on(holder_link);
  auto waiter = open_on(waiter_link);
  auto impatient = open_on(impatient_link);
  hold_lock(*holder, holder_link, 600);

  const int sent = waiter_link.sent;
  ASSERT_TRUE(waiter->receive(Stream::in_band, waiting_at_most(statement_request(meter_row(601), kChangeReply), 10000)));
  EXPECT_TRUE(waiter->waiting());
  waiter->retry_waiting();
  EXPECT_EQ(waiter_link.sent, sent) << "answered while the lock was held";
  // Without a lock timeout the refusal comes at once.
  ASSERT_TRUE(impatient->receive(Stream::in_band, statement_request(meter_row(602), kChangeReply)));
  EXPECT_FALSE(impatient->waiting());
  EXPECT_EQ(reply_error(impatient_link.last), err::kLocked);

  ASSERT_TRUE(holder->receive(Stream::in_band, transaction_request(op::kCommit)));
  waiter->retry_waiting();
  EXPECT_FALSE(waiter->waiting());
  EXPECT_EQ(reply_kind(waiter_link.last), kRowsAffectedReply) << reply_error(waiter_link.last);
}

TEST_F(ChangeTest, AnInsertThatTakesACountersValueWaitsForALockLikeAnyOther) {
  // meters.customer gets its value from a counter when an insert leaves it out.
  {
    std::string error;
    auto db = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(db && db->begin_write(&error)) << error;
    catalog::VariableDefinition counter;
    counter.name = "next_customer";
    counter.tag = catalog::kCounterTag;
    counter.type = kInteger;
    const auto counter_id = catalog::create_variable(db.get(), counter, &error);
    ASSERT_TRUE(counter_id) << error;
    catalog::DefaultDefinition numbered;
    numbered.name = "customer_number";
    numbered.table_id = kChangeMetersId;
    numbered.column = 2;
    numbered.kind = catalog::kDefaultCounter;
    numbered.counter_id = *counter_id;
    ASSERT_TRUE(catalog::create_default(db.get(), numbered, &error)) << error;
    ASSERT_TRUE(db->commit(&error)) << error;
  }
  ChangeRecordingLink holder_link;
  LoopLink waiter_link;
  auto holder = open_on(holder_link);
  auto waiter = open_on(waiter_link);
  hold_lock(*holder, holder_link, 600);

  ASSERT_TRUE(waiter->receive(Stream::in_band, waiting_at_most(statement_request(meter_row(601), kChangeReply), 10000)));
  EXPECT_TRUE(waiter->waiting()) << "answered while the lock was held: " << reply_error(waiter_link.last);
  ASSERT_TRUE(holder->receive(Stream::in_band, transaction_request(op::kCommit)));
  waiter->retry_waiting();
  EXPECT_FALSE(waiter->waiting());
  EXPECT_EQ(reply_kind(waiter_link.last), kRowsAffectedReply) << reply_error(waiter_link.last);
}

TEST_F(ChangeTest, ABlockingWaitForALockEndsAtTheLockTimeout) {
  constexpr std::int32_t kWaitMs = 300;
  ChangeRecordingLink holder_link, waiter_link;
  auto holder = open_on(holder_link);
  auto waiter = open_on(waiter_link);
  hold_lock(*holder, holder_link, 600);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(waiter->receive(Stream::in_band, waiting_at_most(statement_request(meter_row(601), kChangeReply), kWaitMs)));
  EXPECT_EQ(reply_error(waiter_link.last), err::kLocked);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWaitMs - 50));
}

TEST_F(ChangeTest, AConnectionThatEndsInsideItsTransactionLeavesNoLock) {
  ChangeRecordingLink holder_link, next_link;
  auto holder = open_on(holder_link);
  auto next = open_on(next_link);
  hold_lock(*holder, holder_link, 600);
  holder.reset();
  ASSERT_TRUE(next->receive(Stream::in_band, waiting_at_most(statement_request(meter_row(600), kChangeReply), 0)));
  EXPECT_EQ(reply_kind(next_link.last), kRowsAffectedReply) << "the ended transaction's row or lock stayed";
}

}  // namespace
}  // namespace dataserver::testing::change_test
