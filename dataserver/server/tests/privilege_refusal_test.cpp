// The server's own rights check before a request touches an object: the
// owner, an administrator, a table grant and a column grant, and the error
// reply of each refusal with the missing right as its second code and the
// table or column it names; a grant another connection commits reaches a
// handle that has cached a refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/database_access.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "dataserver/store/sqlite/sqlite_connection.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/reply_message.h"

namespace dataserver::privilege_refusal_test {
namespace {

using namespace brenvox::wire;

constexpr std::size_t refusal_t = kMessageTransportBytes;
const ObjectKey kCustomers = make_object_key(OK_TABLE, 10);

// "Owner" (2, the creator) owns customers (id, name, city); "Clerk" (5)
// may select its name only; "Boss" (6) is an administrator.
constexpr const char* kCatalog =
    "INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'Clerk', 'CLERK');"
    "INSERT INTO catalog_users(id, name, name_key, dba) VALUES(6, 'Boss', 'BOSS', 1);"
    "INSERT INTO catalog_objects VALUES (1, 10, 2, 'customers', 'CUSTOMERS');"
    "INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word)"
    " VALUES (1, 10, 1, 'id', 'ID', 16397), (1, 10, 2, 'name', 'NAME', 122886), (1, 10, 3, 'city', 'CITY', 122886);"
    "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, column_number, word)"
    " VALUES (5, 0, 1, 10, 2, 1048576);";

// The catalog above in a database file, removed with the fixture.
class CatalogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/privilege-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/demo.db";
    std::ofstream(path_).close();  // an empty file is an empty database
    auto db = sqlite::open_database(path_, sqlite::OpenMode::read_write, nullptr);
    ASSERT_TRUE(db);
    store::Connection* connection = db.get();
    handle_ = std::make_unique<DatabaseHandle>(std::move(db));
    std::string error;
    ASSERT_TRUE(catalog::create_dictionary_catalog(connection, 4, "demo", "Owner", &error)) << error;
    ASSERT_TRUE(connection->execute(kCatalog, &error)) << error;
  }
  void TearDown() override {
    handle_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string folder_, path_;
  std::unique_ptr<DatabaseHandle> handle_;
};

// The refusal as the client reads it: an error with its detail.
ErrorDetailView refusal_detail(const std::optional<std::vector<std::uint8_t>>& refused,
                               std::vector<std::uint8_t>* framed) {
  framed->assign(refusal_t, 0);
  framed->insert(framed->end(), refused->begin(), refused->end());
  ReplyView v;
  EXPECT_EQ(read_reply(*framed, host_order(), &v), 0);
  EXPECT_EQ(v.kind, reply::kErrorDetail);
  return v.detail;
}

TEST_F(CatalogFile, RightsOfOwnerAdministratorAndGrantee) {
  struct Case {
    const char* user;
    std::uint16_t column;
    std::uint32_t required;
    brenvox::ErrorCode code, code2;  // 0: allowed
    const char* named;     // what the message names
  };
  const Case cases[] = {
      {"Owner", 0, kAllRights, 0, 0, ""},
      {"Boss", 3, PRIV_DELETE, 0, 0, ""},
      {"Clerk", 2, PRIV_SELECT, 0, 0, ""},
      {"Clerk", 3, PRIV_SELECT, brenvox::err::kColumnPrivilegeViolation, brenvox::err::kSelectRequired, "city"},
      {"Clerk", 0, PRIV_SELECT, brenvox::err::kObjectPrivilege, brenvox::err::kSelectRequired, "customers"},
      {"Clerk", 2, PRIV_SELECT | PRIV_UPDATE, brenvox::err::kObjectPrivilege, brenvox::err::kUpdateRequired, "customers"},
      {"Nobody", 0, PRIV_SELECT, brenvox::err::kObjectPrivilege, brenvox::err::kSelectRequired, "customers"},
  };
  for (const Case& c : cases) {
    // Each case on a fresh handle: a handle serves one user.
    auto db = sqlite::open_database(path_, sqlite::OpenMode::read_write, nullptr);
    ASSERT_TRUE(db);
    DatabaseHandle handle(std::move(db));
    const auto refused = privilege_refusal(c.user, handle, kCustomers, c.column, c.required);
    ASSERT_EQ(refused.has_value(), c.code != 0) << c.user << " column " << c.column;
    if (!refused) continue;
    std::vector<std::uint8_t> framed;
    const ErrorDetailView detail = refusal_detail(refused, &framed);
    EXPECT_EQ(detail.code, c.code) << c.user << " column " << c.column;
    EXPECT_EQ(detail.code2, c.code2) << c.user << " column " << c.column;
    EXPECT_EQ(detail.text1, c.named) << c.user << " column " << c.column;
  }
}

TEST_F(CatalogFile, GrantCommittedElsewhereEndsACachedRefusal) {
  handle_->revalidate();
  ASSERT_TRUE(privilege_refusal("Clerk", *handle_, kCustomers, 3, PRIV_SELECT).has_value());
  // Asked again, the cached answer stands.
  ASSERT_TRUE(privilege_refusal("Clerk", *handle_, kCustomers, 3, PRIV_SELECT).has_value());

  auto other = sqlite::open_database(path_, sqlite::OpenMode::read_write, nullptr);
  ASSERT_TRUE(other);
  std::string error;
  EXPECT_TRUE(
      other->execute("INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id,"
                     " column_number, word) VALUES (5, 0, 1, 10, 3, 1048576);",
                     &error))
      << error;
  other.reset();

  handle_->revalidate();
  EXPECT_FALSE(privilege_refusal("Clerk", *handle_, kCustomers, 3, PRIV_SELECT).has_value());
  const auto update = privilege_refusal("Clerk", *handle_, kCustomers, 3, PRIV_UPDATE);
  ASSERT_TRUE(update.has_value());
  std::vector<std::uint8_t> framed;
  EXPECT_EQ(refusal_detail(update, &framed).code2, brenvox::err::kUpdateRequired);
}

TEST_F(CatalogFile, AReadOfEveryColumnAsksTheCatalogOnceForTheUserAndOnceForTheTable) {
  // A wide table's first read must not cost catalog queries per column.
  auto db = sqlite::open_database(path_, sqlite::OpenMode::read_write, nullptr);
  ASSERT_TRUE(db);
  int statements = 0;
  sqlite3_trace_v2(
      static_cast<sqlite::SqliteConnection*>(db.get())->handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* count, void*, void*) {
        ++*static_cast<int*>(count);
        return 0;
      },
      &statements);
  DatabaseHandle handle(std::move(db));
  for (const char* user : {"Clerk", "Owner"}) {
    SCOPED_TRACE(user);
    for (int round = 0; round < 2; ++round)
      for (std::uint16_t column = 1; column <= 3; ++column)
        EXPECT_EQ(handle.missing_right(user, kCustomers, column, PRIV_SELECT) != 0,
                  std::string(user) == "Clerk" && column != 2);
    // The user, the user's grants, the table's owner.
    EXPECT_LE(statements, 3);
    handle.forget_catalog();
    statements = 0;
  }
}

}  // namespace
}  // namespace dataserver::privilege_refusal_test
