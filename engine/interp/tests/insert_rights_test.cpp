// Column insert rights through the client API, in-process and over TCP: a
// user granted INSERT on some columns of a table may insert into those
// columns; the client refuses any other column, and an INSERT without a
// column list unless the user may insert into the table or every column.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/site/site.h"
#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/wire/dictionary_privileges.h"

namespace brenvox {
namespace {

namespace dcode = dictionary::code;
constexpr std::uint32_t kCustomersTableId = 1;

constexpr const char* kRightsFixture =
    "table customers\ncolumn id integer not null\ncolumn name varchar(30)\ncolumn balance decimal(10,2)\nkey id\n";

// "op2" may insert into id and name only; "op3" into each of the three
// columns by a grant of its own. Both may read the table.
struct Grant {
  int user;
  int column;
  std::uint32_t right;
};
constexpr Grant kGrants[] = {
    {5, 0, wire::PRIV_SELECT}, {5, 1, wire::PRIV_INSERT}, {5, 2, wire::PRIV_INSERT},
    {6, 0, wire::PRIV_SELECT}, {6, 1, wire::PRIV_INSERT}, {6, 2, wire::PRIV_INSERT}, {6, 3, wire::PRIV_INSERT},
};

class InsertRights : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::add_user(folders_.dir(), "op2", "pw2", false, &error)) << error;
    ASSERT_TRUE(dataserver::add_user(folders_.dir(), "op3", "pw3", false, &error)) << error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders_.dir(), "demo", kRightsFixture, "op1", &error)) << error;
    const auto db = dataserver::store::open_site(folders_.dir(), nullptr)
                        ->open_database("demo", dataserver::store::Access::read_write, nullptr);
    ASSERT_TRUE(db);
    std::string sql =
        "INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2'), (6, 'op3', 'OP3');";
    for (const Grant& g : kGrants)
      sql += "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, column_number, word)"
             " VALUES (" + std::to_string(g.user) + ", 0, 1, " + std::to_string(kCustomersTableId) + ", " +
             std::to_string(g.column) + ", " + std::to_string(g.right) + ");";
    EXPECT_TRUE(db->execute(sql, &error)) << error;
  }
  void TearDown() override {
    for (CLHandle h : handles_) CLEnd(h);
  }

  CLHandle login(const char* user, const char* password) {
    CLHandle h = 0;
    EXPECT_EQ(CLInit(&h, "Acqua", user, password, ""), 0);
    handles_.push_back(h);
    return h;
  }

  // Runs a program to its end (ten seconds at most): 0, or the error's
  // code, its second code and its first text.
  std::int32_t run(CLHandle h, const std::string& text, std::int32_t* code2 = nullptr, std::string* named = nullptr) {
    EXPECT_EQ(CLSend(h, text.c_str(), -1), 0);
    EXPECT_EQ(CLExec(h), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int16_t state = CL_RUNNING;
    while ((state = CLState(h)) == CL_RUNNING && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_NE(state, CL_RUNNING) << text;
    if (state != CL_ERROR) return 0;
    std::int32_t code = 0, second = 0;
    char t1[256] = {}, t2[256] = {}, message[512] = {};
    CLGetErr(h, &code, &second, t1, t2, message);
    if (code2) *code2 = second;
    if (named) *named = t1;
    return code;
  }

  void column_rights_decide() {
    const CLHandle op2 = login("op2", "pw2");
    const CLHandle op3 = login("op3", "pw3");
    ASSERT_EQ(run(op2, "open database demo;"), 0);
    ASSERT_EQ(run(op3, "open database demo;"), 0);
    struct Case {
      CLHandle who;
      const char* statement;
      std::int32_t code;
      const char* named;  // the object the refusal names
    };
    const Case cases[] = {
        {op2, "insert into customers (id, name) values (1, 'a');", 0, ""},
        {op2, "insert into customers (id, balance) values (2, 1.5);", err::kColumnPrivilegeViolation, "balance"},
        {op2, "insert into customers values (3, 'c', 2.5);", err::kObjectPrivilege, "customers"},
        {op2, "insert into customers select id + 10, name, balance from customers;",
         err::kObjectPrivilege, "customers"},
        {op3, "insert into customers values (4, 'd', 3.5);", 0, ""},
    };
    for (const Case& c : cases) {
      std::int32_t code2 = -1;
      std::string named;
      EXPECT_EQ(run(c.who, c.statement, &code2, &named), c.code) << c.statement;
      if (c.code == 0) continue;
      // Refused by the client, which names the missing right as its second code.
      EXPECT_EQ(code2, err::kInsertRequired) << c.statement;
      EXPECT_NE(named.find(c.named), std::string::npos) << c.statement << ": " << named;
    }
    // The two rows the users could insert are in the table.
    ASSERT_EQ(run(op3, "select count(*) from customers into n; fetch next of n; printrow n;"), 0);
    char count[16] = {};
    std::uint16_t type = 64, length = sizeof count - 1, scale = 0, flags = 0;
    ASSERT_EQ(CLGetItem(op3, -1, &type, &length, &scale, &flags, count), 0);
    EXPECT_EQ(std::string(count, length), "2");
  }

  dataserver::testing::ClientFolders folders_;
  std::vector<CLHandle> handles_;
};

TEST_F(InsertRights, ColumnRightsDecideInProcess) { column_rights_decide(); }

TEST_F(InsertRights, ColumnRightsDecideOverTcp) {
  ASSERT_TRUE(folders_.serve(dataserver::testing::Transport::tcp));
  column_rights_decide();
}

}  // namespace
}  // namespace brenvox
