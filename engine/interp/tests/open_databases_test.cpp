// Open databases through the client API, against the in-process dataserver
// and a "dataserver serve" process over loopback TCP: two sessions sharing
// one cached dictionary, a dictionary larger than the first reply's room,
// the DESCRIBE rows of a session's database, COMMENT stored by the server,
// and a user without grants refused by the client and, with the client's
// check out of the way, by the server.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataserver/catalog/comments.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/site/site.h"
#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"
#include "engine/dictionary/describe_objects.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_requests.h"
#include "engine/dictionary/session_databases.h"
#include "engine/session/session.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

namespace dcode = dictionary::code;
constexpr std::uint32_t kCustomersId = 1, kOrdersId = 2;  // in the order the fixture lists them
constexpr std::uint32_t kDbaPrivileges = 0x00FF0000;

// "op1" creates and owns the tables; "op2" is a user of the database with
// SELECT on the customers' name (column 2) only.
constexpr const char* kFixture =
    "table customers\ncolumn id integer not null\ncolumn name varchar(30)\ncolumn balance decimal(10,2)\nkey id\n"
    "table orders\ncolumn id integer\ncolumn customer integer\n";

std::string text_field(const dictionary::DescribeResult& r, std::size_t row, std::size_t column) {
  const std::uint8_t* at = &r.rows[row * r.row_size + r.columns[column].data_offset];
  const TypeWord type = r.columns[column].type;
  if (type_storage(type) == SC_CHAR) return std::string(reinterpret_cast<const char*>(at), type_length(type));
  return std::string(reinterpret_cast<const char*>(at + 2), wire::load_u16(at, wire::host_order()));
}

class OpenDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::add_user(folders_.dir(), "op2", "pw2", false, &error)) << error;
  }
  void TearDown() override {
    for (CLHandle h : handles_) CLEnd(h);
  }

  void load(const std::string& fixture) {
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders_.dir(), "demo", fixture, "op1", &error)) << error;
    // op2 becomes a user of the database with one column grant.
    const auto db = dataserver::store::open_site(folders_.dir(), nullptr)
                        ->open_database("demo", dataserver::store::Access::read_write, nullptr);
    ASSERT_TRUE(db);
    const std::string grant =
        "INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2');"
        "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, column_number, word)"
        " VALUES (5, 0, 1, " + std::to_string(kCustomersId) + ", 2, " + std::to_string(wire::PRIV_SELECT) + ");";
    EXPECT_TRUE(db->execute(grant, &error)) << error;
  }

  void serve() { ASSERT_TRUE(folders_.serve(dataserver::testing::Transport::tcp)); }

  CLHandle login(const char* user, const char* password) {
    CLHandle h = 0;
    EXPECT_EQ(CLInit(&h, "Acqua", user, password, ""), 0);
    handles_.push_back(h);
    return h;
  }

  // Runs a program to its end (ten seconds at most): 0, or the error's
  // codes.
  std::int32_t run(CLHandle h, const std::string& text, std::int32_t* code2 = nullptr) {
    EXPECT_EQ(CLSend(h, text.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int16_t state = CL_RUNNING;
    while ((state = CLState(h)) == CL_RUNNING && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_NE(state, CL_RUNNING) << text;
    if (state != CL_ERROR) return 0;
    std::int32_t code = 0, second = 0;
    char t1[256], t2[256], message[512];
    CLGetErr(h, &code, &second, t1, t2, message);
    if (code2) *code2 = second;
    return code;
  }

  static SessionRecord* session(CLHandle h) { return engine().table[(h >> 16) - 1]; }
  static OpenDatabaseEntry* current(CLHandle h) { return session(h)->current_database; }

  std::size_t log_count(const std::string& line) {
    std::ifstream log(folders_.dir() + "/statements.log");
    std::size_t n = 0;
    for (std::string l; std::getline(log, l);)
      if (l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0) ++n;
    return n;
  }

  void two_sessions_share_one_dictionary() {
    const CLHandle a = login("op1", "pw1"), b = login("op1", "pw1");
    ASSERT_EQ(run(a, "open database demo;"), 0);
    ASSERT_EQ(run(b, "open database Demo alias d;"), 0);
    ASSERT_NE(current(a), nullptr);
    ASSERT_NE(current(b), nullptr);
    // One dataserver, one cached dictionary, one entry for the one user.
    EXPECT_EQ(current(a)->dictionary, current(b)->dictionary);
    EXPECT_EQ(database_registry().server_count(), 1u);
    EXPECT_EQ(database_registry().user_entries_in_use(), 1u);
    EXPECT_EQ(log_count(": open database demo"), 2u);  // one request per connection

    // The table listing of the shared dictionary, owner-then-name order.
    dictionary::TableDescription tables;
    ASSERT_EQ(dictionary::dd_describe_tables(*current(a)->dictionary, false, &tables), err::kOk);
    ASSERT_EQ(tables.row_count, 2u);
    EXPECT_EQ(text_field(tables, 0, 0), "customers");
    EXPECT_EQ(text_field(tables, 1, 0), "orders");
    EXPECT_EQ(text_field(tables, 0, 9), "op1");

    dictionary::DescribeResult columns;
    ASSERT_EQ(dictionary::dd_describe_columns(*current(a)->dictionary, wire::make_object_key(wire::OK_TABLE, kCustomersId),
                                              &columns),
              err::kOk);
    ASSERT_EQ(columns.row_count, 3u);
    EXPECT_EQ(text_field(columns, 1, 2), "name");
    EXPECT_EQ(wire::load_u16(&columns.rows[2 * columns.row_size + columns.columns[5].data_offset], wire::host_order()),
              2u);  // places of DECIMAL(10,2)

    ASSERT_EQ(run(b, "close database d;"), 0);
    EXPECT_EQ(database_registry().user_entries_in_use(), 1u);
    ASSERT_EQ(run(a, "comment on column customers.name is 'Surname'; close database;"), 0);
    EXPECT_EQ(database_registry().user_entries_in_use(), 0u);
    EXPECT_EQ(log_count(": close database demo"), 2u);
    const auto db = dataserver::store::open_site(folders_.dir(), nullptr)
                        ->open_database("demo", dataserver::store::Access::read_write, nullptr);
    ASSERT_TRUE(db);
    EXPECT_EQ(dataserver::catalog::comment_of(db.get(), wire::OK_TABLE, kCustomersId, 2).value_or(""), "Surname");
  }

  void user_without_grant_is_refused() {
    const CLHandle h = login("op2", "pw2");
    ASSERT_EQ(run(h, "open database demo;"), 0);
    dictionary::DatabaseUserEntry& user = *current(h)->dictionary;
    // The rights as DESCRIBE shows them: SELECT on one column of customers.
    dictionary::DescribeResult rights;
    std::string name;
    ASSERT_EQ(dictionary::describe_privileges(user, 0, &rights, &name), 0u);
    ASSERT_EQ(rights.row_count, 1u);
    EXPECT_EQ(text_field(rights, 0, 0), "customers");
    EXPECT_EQ(text_field(rights, 0, 1) + text_field(rights, 0, 2) + text_field(rights, 0, 4), "CNN");
    ASSERT_EQ(dictionary::describe_privileges(user, wire::make_object_key(wire::OK_TABLE, kCustomersId), &rights, &name),
              0u);
    ASSERT_EQ(rights.row_count, 3u);
    EXPECT_EQ(text_field(rights, 0, 1) + text_field(rights, 1, 1) + text_field(rights, 1, 2), "NYN");
    EXPECT_EQ(dictionary::describe_privileges(user, wire::make_object_key(wire::OK_TABLE, kOrdersId), &rights, &name),
              dcode::error_word(0, err::kObjectPrivilege));
    EXPECT_EQ(name, "orders");

    // The client refuses first.
    EXPECT_EQ(run(h, "comment on table orders is 'x';"), err::kObjectPrivilege);
    // With the client believing the user an administrator, the server
    // refuses on its own, naming the first right missing.
    const std::uint32_t kept = user.database_privileges;
    user.database_privileges = kDbaPrivileges;
    std::int32_t code2 = 0;
    EXPECT_EQ(run(h, "comment on table orders is 'x';", &code2), err::kObjectPrivilege);
    EXPECT_EQ(code2, err::kSelectRequired);
    user.database_privileges = kept;
  }

  dataserver::testing::ClientFolders folders_;
  std::vector<CLHandle> handles_;
};

TEST_F(OpenDatabases, TwoSessionsShareOneDictionaryInProcess) {
  load(kFixture);
  two_sessions_share_one_dictionary();
}

TEST_F(OpenDatabases, TwoSessionsShareOneDictionaryOverTcp) {
  load(kFixture);
  serve();
  two_sessions_share_one_dictionary();
}

TEST_F(OpenDatabases, AUserWithoutGrantIsRefusedByClientAndServerInProcess) {
  load(kFixture);
  user_without_grant_is_refused();
}

TEST_F(OpenDatabases, AUserWithoutGrantIsRefusedByClientAndServerOverTcp) {
  load(kFixture);
  serve();
  user_without_grant_is_refused();
}

// Closing a DBMS connection drops the session's databases on it, wherever
// they stand in the list; the newest remaining one becomes current.
TEST_F(OpenDatabases, ClosingAConnectionDropsItsDatabases) {
  load(kFixture);
  const CLHandle h = login("op1", "pw1");
  ASSERT_EQ(run(h, "open database demo alias a;"
                   "open Acqua2 dbms user 'op1' password 'pw1';"
                   "open database demo alias b; open database demo alias c;"
                   "use Acqua dbms; open database demo alias d; use database b;"),
            0);
  ASSERT_STREQ(current(h)->alias, "b");
  ASSERT_EQ(run(h, "close Acqua2 dbms;"), 0);
  ASSERT_NE(current(h), nullptr);
  EXPECT_STREQ(current(h)->alias, "d");
  EXPECT_STREQ(session(h)->databases->next->alias, "a");
  EXPECT_EQ(session(h)->databases->next->next, nullptr);
  EXPECT_EQ(run(h, "use database c;"), err::kDatabaseAliasUnknown);
  EXPECT_EQ(database_registry().descriptor_count(), 1u);
}

// More tables than the first reply's room holds: the dataserver names the
// size, and the open asked again with that room brings the whole dictionary.
TEST_F(OpenDatabases, ALargeDictionaryArrivesThroughTheResend) {
  constexpr int kTables = 400;
  std::ostringstream fixture;
  fixture << kFixture;
  for (int i = 0; i < kTables; ++i)
    fixture << "table wide" << i << "\ncolumn first_column integer\ncolumn second_column varchar(40)\n";
  load(fixture.str());
  serve();
  const CLHandle h = login("op1", "pw1");
  ASSERT_EQ(run(h, "open database demo;"), 0);
  const dictionary::DictionaryArea& area = *current(h)->dictionary->dictionary;
  EXPECT_GT(area.bytes().bytes()->size(), dictionary::dictionary_request::kOpenReplySize);
  dictionary::TableDescription tables;
  ASSERT_EQ(dictionary::dd_describe_tables(*current(h)->dictionary, false, &tables), err::kOk);
  EXPECT_EQ(tables.row_count, kTables + 2u);
}

}  // namespace
}  // namespace brenvox
