// A database's catalog written as its dictionary buffer and read back the
// way the engine opens it: through the open-time check, the cache, the
// accessors and the privilege checks; and the grants, users and groups
// the server changes.
#include "dataserver/catalog/dictionary_export.h"

#include <gtest/gtest.h>

#include <memory>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/catalog_users.h"
#include "dataserver/catalog/comments.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/privileges.h"

namespace dataserver::catalog::dictionary_export_test {
namespace {

using namespace brenvox;
using brenvox::dictionary::DatabaseUserEntry;
using brenvox::dictionary::DictionaryArea;

// Stored in the catalog when it is created; the tests expect it back both in the exported
// dictionary and in the settings row.
constexpr std::uint32_t kDemoNumber = 4;
// The keys pair an object kind with the id used in the rows of kDemoCatalog. Changing an id there
// means changing it here too, or the tests ask about objects that do not exist.
const wire::ObjectKey kCustomers = wire::make_object_key(wire::OK_TABLE, 10);
const wire::ObjectKey kOrders = wire::make_object_key(wire::OK_TABLE, 11);
const wire::ObjectKey kBigOrders = wire::make_object_key(wire::OK_VIEW, 12);

// "Admin" (2, created with the database) owns two tables, a view, a domain
// with a default and a rule, a primary and a foreign key and an index;
// "Reader" (5) may select from "orders" and, through the group "clerks",
// column 2 of "customers".
constexpr const char* kDemoCatalog =
    "INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'Reader', 'READER');"
    "INSERT INTO catalog_groups(id, name, name_key) VALUES(1, 'clerks', 'CLERKS');"
    "INSERT INTO catalog_group_members VALUES(1, 5);"
    "INSERT INTO catalog_objects VALUES"
    " (1, 10, 2, 'customers', 'CUSTOMERS'), (1, 11, 2, 'orders', 'ORDERS'), (2, 12, 2, 'big_orders', 'BIG_ORDERS'),"
    " (4, 20, 2, 'amount_t', 'AMOUNT_T'), (8, 21, 2, 'amount_default', 'AMOUNT_DEFAULT'),"
    " (8, 22, 2, 'city_default', 'CITY_DEFAULT'), (16, 23, 2, 'amount_rule', 'AMOUNT_RULE'),"
    " (32, 24, 2, 'customers_pk', 'CUSTOMERS_PK'), (32, 25, 2, 'orders_fk', 'ORDERS_FK'),"
    " (64, 26, 2, 'orders_by_customer', 'ORDERS_BY_CUSTOMER'), (128, 27, 2, 'order_counter', 'ORDER_COUNTER'),"
    " (1, 1, 1, 'systables', 'SYSTABLES');"
    // INTEGER 0x400D, CHAR(30) 0x1E006, DECIMAL(10,2) 0xA050.
    "INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word, domain_id, nulls_ok, source)"
    " VALUES (1, 10, 1, 'id', 'ID', 16397, NULL, 0, NULL), (1, 10, 2, 'name', 'NAME', 122886, NULL, 1, NULL),"
    " (1, 10, 3, 'city', 'CITY', 122886, NULL, 1, NULL), (1, 10, 256, 'place', 'PLACE', 0, NULL, 1, NULL),"
    " (1, 11, 1, 'id', 'ID', 16397, NULL, 1, NULL), (1, 11, 2, 'customer', 'CUSTOMER', 16397, NULL, 1, NULL),"
    " (1, 11, 3, 'amount', 'AMOUNT', 41040, 20, 1, NULL), (1, 1, 1, 'tabname', 'TABNAME', 122886, NULL, 1, NULL),"
    " (2, 12, 1, 'id', 'ID', 16397, NULL, 1, 65537), (2, 12, 2, 'amount', 'AMOUNT', 41040, NULL, 1, 65539);"
    "INSERT INTO catalog_column_components VALUES (1, 10, 256, 1, 2), (1, 10, 256, 2, 3);"
    "INSERT INTO catalog_views VALUES (12, x'0102030405060708', 'select id, amount from orders where amount > 100', 0, 0);"
    "INSERT INTO catalog_domains VALUES (20, 0, 1, 1, NULL);"
    "INSERT INTO catalog_domain_components VALUES (20, 1, 41040, NULL, 1);"
    "INSERT INTO catalog_defaults VALUES (21, 4, 20, 0, 4, NULL, x'00000000', 0, ''), (22, 1, 10, 3, 1, NULL, NULL, 0, '');"
    "INSERT INTO catalog_rules(id, owner_kind, owner_id, check_text) VALUES (23, 4, 20, 'value >= 0');"
    "INSERT INTO catalog_keys VALUES (24, 10, 0, 1, 0, 0), (25, 11, 2, 2, 1, 0);"
    "INSERT INTO catalog_key_references VALUES (25, 1, 10);"
    "INSERT INTO catalog_indexes VALUES (26, 11, NULL, 0, 0);"
    "INSERT INTO catalog_index_columns VALUES (26, 1, 2), (26, 2, 1);"
    "INSERT INTO catalog_variables VALUES (27, 'Cnt', 16397, NULL, 0, 1, '');"
    "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, column_number, word)"
    " VALUES (5, 0, 1, 11, 0, 1048576), (1, 1, 1, 10, 2, 1048576);";

// Gives each test its own database holding the demo catalog, so grants, damage and dropped groups
// in one test cannot reach another.
class CatalogExport : public ::testing::Test {
 protected:
  // The order matters: creating the catalog makes the tables and the user "Admin", and the demo
  // rows then go into those tables and name that user's id 2 as owner. A fatal failure here keeps
  // the test body from running.
  void SetUp() override {
    db = sqlite::open_private(nullptr);
    ASSERT_TRUE(db);
    std::string error;
    ASSERT_TRUE(create_dictionary_catalog(db.get(), kDemoNumber, "demo", "Admin", &error)) << error;
    ASSERT_TRUE(db->execute(kDemoCatalog, &error)) << error;
  }
  void TearDown() override { db.reset(); }

  // The dictionary as the engine opens it, for one user.
  std::unique_ptr<DictionaryArea> open_as(const DictionaryRequester& requester, DatabaseUserEntry* user) {
    // Runs the whole path from catalog rows to a dictionary in use: export to a buffer, the
    // open-time check, the cached area, and then the user entry that the accessors and privilege
    // checks take.
    std::vector<std::uint8_t> buffer;
    std::string error;
    // EXPECT is used rather than ASSERT because gtest's fatal assertions need a function returning
    // void, and this one returns the area.
    EXPECT_EQ(write_database_dictionary(db.get(), requester, &buffer, &error), err::kOk) << error;
    wire::OpenedDictionary opened;
    EXPECT_EQ(wire::open_dictionary_buffer(buffer, wire::host_order(), &opened), err::kOk);
    // Has to be taken before the next line, which moves the opened dictionary into the area.
    user->privilege_block = opened.privileges;
    auto area = std::make_unique<DictionaryArea>(std::move(opened));
    // A plain pointer without ownership: the caller must hold on to the returned area for as long
    // as it uses the user entry.
    user->dictionary = area.get();
    // The id and the database privileges come from the exported bytes and not from the catalog, so
    // a wrong value written by the export shows up in the tests.
    user->user_id = area->bytes().u32(wire::dict::kUserId);
    user->database_privileges = area->bytes().u32(wire::dict::kDatabasePrivileges);
    return area;
  }

  std::unique_ptr<store::Connection> db;
};

// Reads at least one fact back for most kinds of demo row, so that a link lost or shifted between
// export and accessor fails here. Accessor indexes start at 0, while the numbers stored in the
// catalog rows start at 1.
TEST_F(CatalogExport, TheCatalogReadsBackThroughTheEnginesDictionary) {
  DatabaseUserEntry reader;
  // The name is given in capitals although the catalog has "Reader"; the user is found all the
  // same, and the stored spelling is what comes back below.
  const auto area = open_as({"READER", 600}, &reader);
  EXPECT_EQ(area->database_number(), kDemoNumber);
  EXPECT_EQ(reader.user_id, 5u);
  EXPECT_FALSE(reader.is_dba());
  // The owner name of new objects is the user as the catalog spells it.
  EXPECT_STREQ(area->bytes().text(wire::dict::kUserName), "Reader");
  // The requester's second value travels into the dictionary header unchanged.
  EXPECT_EQ(area->bytes().u32(wire::dict::kAbortTime), 600u);
  // One for each row the demo catalog puts into catalog_objects, "systables" included; a newly
  // created catalog adds none of its own.
  EXPECT_EQ(area->object_count(), 12);

  // Owner and object are both given in another case than the stored "Admin" and "orders", and
  // still match.
  EXPECT_EQ(area->find_by_owner_name("admin", "ORDERS").key(), kOrders);
  dictionary::Described d;
  // Column 3 of "orders" is "amount", whose row names domain 20, so the domain's name must be
  // reachable from the column.
  ASSERT_EQ(dictionary::dd_describe(reader, kOrders, 3, &d), 0);
  EXPECT_STREQ(dictionary::dd_object_name(dictionary::dd_column_domain(d.column)), "amount_t");
  // Column 256, "place", is made of columns 2 and 3 of "customers". Index 1 is its second
  // component, hence position 3. The description succeeds although Reader holds no select right on
  // that column.
  ASSERT_EQ(dictionary::dd_describe(reader, kCustomers, 256, &d), 0);
  EXPECT_EQ(dictionary::dd_column_component_position(d.column, 1), 3);
  EXPECT_STREQ(dictionary::dd_column_name(dictionary::dd_primary_key_of(reader, kCustomers)), "id");
  // The foreign key's single reference row points to table 10, so index 0 must give "customers".
  EXPECT_EQ(area->find_object(wire::OK_KEY, 25).key_referenced(0).key(), kCustomers);
  // The index lists column 2 first and column 1 second, so index 1 gives 1. An export that sorted
  // by column number would give 2.
  EXPECT_EQ(area->find_object(wire::OK_TABLE, 11).table_index(0).index_column(1), 1);
  // Index 1 is the view's second column, "amount", and its stored source word must come back
  // unaltered.
  EXPECT_EQ(area->find_object(wire::OK_VIEW, 12).view_source(1), 65539u);

  dictionary::TableDescription tables;
  // The catalog has three tables and one view, four candidates in all, yet three rows are expected
  // with this flag set to false.
  ASSERT_EQ(dictionary::dd_describe_tables(reader, false, &tables), 0);
  EXPECT_EQ(tables.row_count, 3u);
}

// Checks rights as the client sees them, from the exported dictionary alone. Reader's two grants
// arrive by different routes: select on "orders" directly, and select on column 2 of "customers"
// through the group "clerks".
TEST_F(CatalogExport, GrantsOfTheUserAndTheUsersGroupsReachTheClient) {
  DatabaseUserEntry reader;
  const auto area = open_as({"Reader", 0}, &reader);
  const std::uint32_t select = dictionary::PRIV_SELECT;
  // Column 0 asks about the whole object, and result 0 means the right is held. The same missing
  // select on "customers" gives two different words: a column violation for column 3, but an
  // object error for column 0, as holding one column does not amount to holding the table.
  const struct {
    wire::ObjectKey object;
    std::uint16_t column;
    std::uint32_t required;
    std::uint32_t result;
  } cases[] = {
      {kOrders, 0, select, 0},
      {kCustomers, 2, select, 0},
      {kCustomers, 3, select,
       dictionary::code::error_word(err::kSelectRequired, err::kColumnPrivilegeViolation)},
      {kCustomers, 0, select,
       dictionary::code::error_word(err::kSelectRequired, err::kObjectPrivilege)},
      {kOrders, 0, dictionary::PRIV_DELETE,
       dictionary::code::error_word(err::kDeleteRequired, err::kObjectPrivilege)},
  };
  for (const auto& c : cases) {
    // The check takes a pointer to the required rights, so it gets a copy and the case table stays
    // constant.
    std::uint32_t required = c.required;
    EXPECT_EQ(dictionary::check_column_privileges(reader, c.object, c.column, &required), c.result)
        << c.object << " column " << c.column;
  }

  // No grant row names Admin, so the delete right on "customers" has to come from being database
  // administrator.
  DatabaseUserEntry admin;
  const auto admin_area = open_as({"Admin", 0}, &admin);
  EXPECT_TRUE(admin.is_dba());
  std::uint32_t any = dictionary::PRIV_DELETE;
  EXPECT_EQ(dictionary::check_column_privileges(admin, kCustomers, 0, &any), 0u);
}

TEST_F(CatalogExport, TheServerRefusesWhatTheClientRefuses) {
  // The server checks on its own, whatever the client did; both give the
  // same word for the same request.
  DatabaseUserEntry reader;
  const auto area = open_as({"Reader", 0}, &reader);
  const std::uint32_t select = wire::PRIV_SELECT;
  // The second case asks for select and update together: select on "orders" is held, so the error
  // names update. The view "big_orders" is refused although Reader may select from its base table.
  // An unknown user and a table number that does not exist get the ordinary missing-select word,
  // so the answer does not tell them apart from a plain refusal.
  const struct {
    const char* user;
    wire::ObjectKey object;
    std::uint16_t column;
    std::uint32_t required;
    std::uint32_t result;
  } cases[] = {
      {"Reader", kOrders, 0, select, 0},
      {"Reader", kOrders, 1, select | wire::PRIV_UPDATE,
       wire::error_word(err::kUpdateRequired, err::kObjectPrivilege)},
      {"Reader", kBigOrders, 0, select,
       wire::error_word(err::kSelectRequired, err::kObjectPrivilege)},
      {"Reader", kCustomers, 2, select, 0},
      {"Reader", kCustomers, 3, select,
       wire::error_word(err::kSelectRequired, err::kColumnPrivilegeViolation)},
      {"admin", kBigOrders, 1, wire::PRIV_DELETE, 0},
      {"Stranger", kOrders, 0, select,
       wire::error_word(err::kSelectRequired, err::kObjectPrivilege)},
      {"Reader", wire::make_object_key(wire::OK_TABLE, 99), 0, select,
       wire::error_word(err::kSelectRequired, err::kObjectPrivilege)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.object) + " column " + std::to_string(c.column));
    EXPECT_EQ(check_user_privilege(db.get(), c.user, c.object, c.column, c.required), c.result);
    // The opened dictionary belongs to Reader, so the comparison with the client's check makes
    // sense for that user's cases alone. The conversion to std::string makes this compare the text
    // and not the pointers.
    if (std::string(c.user) != "Reader") continue;
    std::uint32_t required = c.required;
    EXPECT_EQ(dictionary::check_column_privileges(reader, c.object, c.column, &required), c.result);
  }
}

// The steps build on each other: later checks rely on the grants and revokes before them, so the
// order has to stay.
TEST_F(CatalogExport, GrantsAddUpAndRevokesTakeObjectAndColumnRightsAway) {
  const std::uint32_t select = wire::PRIV_SELECT, update = wire::PRIV_UPDATE;
  // Id 5 with false for a user; the same number with true would mean a group.
  const Grantee reader{5, false};
  const auto rights = [&](const char* user, wire::ObjectKey object, std::uint16_t column, std::uint32_t required) {
    return check_user_privilege(db.get(), user, object, column, required);
  };
  std::string error;
  // Two grants on one column add up; a grant to Public reaches everyone.
  ASSERT_TRUE(grant_rights(db.get(), reader, kCustomers, 3, select, &error)) << error;
  ASSERT_TRUE(grant_rights(db.get(), reader, kCustomers, 3, update, &error)) << error;
  ASSERT_TRUE(grant_rights(db.get(), kPublicGrantee, kBigOrders, 0, select, &error)) << error;
  // Both rights are asked for in one call, which fails if the second grant replaced the first
  // instead of being added to it.
  EXPECT_EQ(rights("Reader", kCustomers, 3, select | update), 0u);
  // "Other" is new and has no grants of its own, so the select right on the view can come only
  // from the grant to Public.
  ASSERT_TRUE(catalog::add_member(db.get(), "Other", &error)) << error;
  EXPECT_EQ(rights("Other", kBigOrders, 0, select), 0u);

  // Taking a right from one column leaves the others; taking it from the
  // object takes it from every column too. The group's grant stays.
  ASSERT_TRUE(revoke_rights(db.get(), reader, kCustomers, 3, update, &error)) << error;
  EXPECT_EQ(rights("Reader", kCustomers, 3, select), 0u);
  EXPECT_NE(rights("Reader", kCustomers, 3, update), 0u);
  // Column 0 addresses the whole object. Reader has no object-wide grant on "customers", so what
  // this removes is the select right left on column 3.
  ASSERT_TRUE(revoke_rights(db.get(), reader, kCustomers, 0, select, &error)) << error;
  EXPECT_NE(rights("Reader", kCustomers, 3, select), 0u);
  EXPECT_EQ(rights("Reader", kCustomers, 2, select), 0u);  // through the group "clerks"
  // Column 3 held select and update, and the two revokes took both. The count leaves out group
  // grants because the one for "clerks" must survive.
  auto left = db->prepare(
      "SELECT COUNT(*) FROM catalog_grants WHERE grantee_is_group = 0 AND grantee_id = 5 "
      "AND object_id = 10");
  ASSERT_EQ(left->step(), store::Step::row);
  EXPECT_EQ(left->number(0), 0) << "an emptied grant is deleted";

  // A removed member and a dropped group take their grants with them.
  ASSERT_TRUE(drop_group(db.get(), 1, &error)) << error;
  // The group was the sole source of this right, as Reader's own grants on "customers" are gone by
  // now.
  EXPECT_NE(rights("Reader", kCustomers, 2, select), 0u);
  ASSERT_TRUE(remove_member(db.get(), 5, &error)) << error;
  // The direct grant on "orders" was untouched until here, so losing it comes from removing the
  // member.
  EXPECT_NE(rights("Reader", kOrders, 0, select), 0u);
}

// Tells two outcomes apart: a refusal is an error word, while a catalog that cannot be read gives
// no value at all.
TEST_F(CatalogExport, ACatalogTheBackendCannotReadGivesNoAnswerAboutARight) {
  // The server keeps each answer for the connection: a failed read taken for
  // a refusal would refuse the user until the catalog changes again.
  std::string error;
  for (const char* table : {"catalog_users", "catalog_objects", "catalog_grants"}) {
    SCOPED_TRACE(table);
    // The rename is undone by the savepoint, so each pass hides a single table. ROLLBACK TO leaves
    // the savepoint in place, which is why RELEASE follows it.
    ASSERT_TRUE(db->execute("SAVEPOINT unreadable", &error));
    ASSERT_TRUE(db->execute(std::string("ALTER TABLE ") + table + " RENAME TO away", &error)) << error;
    EXPECT_EQ(check_user_privilege(db.get(), "Reader", kOrders, 0, wire::PRIV_SELECT), std::nullopt);
    ASSERT_TRUE(db->execute("ROLLBACK TO unreadable; RELEASE unreadable", &error));
  }
  // With the tables back the same question gets its normal answer, so the failed reads left
  // nothing behind.
  EXPECT_EQ(check_user_privilege(db.get(), "Reader", kOrders, 0, wire::PRIV_SELECT), 0u);
}

TEST_F(CatalogExport, UnknownUsersAndInconsistentCatalogsAreRefused) {
  std::vector<std::uint8_t> buffer;
  std::string error;
  EXPECT_EQ(write_database_dictionary(db.get(), {"Stranger", 0}, &buffer, &error), err::kCannotLoad);
  // The message has to name the user who could not be found.
  EXPECT_NE(error.find("Stranger"), std::string::npos);

  // Each statement leaves one dangling link: a column of missing table 99, a rule owned by missing
  // table 98, an object owned by missing user 77, and a key on missing table 97. The export must
  // refuse these itself and not hand out a dictionary with broken links.
  const char* damages[] = {
      ("INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word) "
       "VALUES (1, 99, 1, 'x', 'X', 16397)"),
      "UPDATE catalog_rules SET owner_kind = 1, owner_id = 98 WHERE id = 23",
      "INSERT INTO catalog_objects VALUES (1, 30, 77, 'orphan', 'ORPHAN')",
      "UPDATE catalog_keys SET table_id = 97 WHERE id = 24",
  };
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    // Without the rollback the damages would pile up, and a later one could pass because of an
    // earlier one.
    ASSERT_TRUE(db->execute("SAVEPOINT damage", &error));
    ASSERT_TRUE(db->execute(damage, &error)) << error;
    EXPECT_EQ(write_database_dictionary(db.get(), {"Reader", 0}, &buffer, &error), err::kCannotLoad);
    ASSERT_TRUE(db->execute("ROLLBACK TO damage; RELEASE damage", &error));
  }
}

TEST_F(CatalogExport, ACatalogIsCreatedOnce) {
  std::string error;
  // The second call asks for number 9; it must fail and leave the stored number at 4.
  EXPECT_FALSE(create_dictionary_catalog(db.get(), 9, "again", "Admin", &error));
  auto s = db->prepare("SELECT value FROM catalog_settings WHERE name = 'database_number'");
  ASSERT_EQ(s->step(), store::Step::row);
  EXPECT_EQ(s->text(0), std::to_string(kDemoNumber));
}

// A comment belongs to an object kind, id and column number, with column 0 for the object itself.
// Setting the same place again replaces the text and leaves the object's other comments alone.
TEST_F(CatalogExport, CommentsAreStoredAndReplaced) {
  std::string error;
  EXPECT_TRUE(set_comment(db.get(), wire::OK_TABLE, 10, 0, "our customers", &error)) << error;
  EXPECT_TRUE(set_comment(db.get(), wire::OK_TABLE, 10, 3, "where they live", &error)) << error;
  EXPECT_TRUE(set_comment(db.get(), wire::OK_TABLE, 10, 0, "all customers", &error)) << error;
  EXPECT_EQ(comment_of(db.get(), wire::OK_TABLE, 10, 0), "all customers");
  EXPECT_EQ(comment_of(db.get(), wire::OK_TABLE, 10, 3), "where they live");
  // A place without a comment gives no value, not an empty string.
  EXPECT_EQ(comment_of(db.get(), wire::OK_TABLE, 11, 0), std::nullopt);
  // The limit is inclusive: kCommentMax characters are accepted and one more is refused. The last
  // check of the test shows that the refused text did not overwrite the accepted one.
  EXPECT_TRUE(set_comment(db.get(), wire::OK_VIEW, 12, 0, std::string(kCommentMax, 'x'), &error));
  EXPECT_FALSE(set_comment(db.get(), wire::OK_VIEW, 12, 0, std::string(kCommentMax + 1, 'x'), &error));
  // Both the object and the column must exist in the catalog; table 10 has no column 9.
  EXPECT_FALSE(set_comment(db.get(), wire::OK_TABLE, 99, 0, "nothing", &error));
  EXPECT_FALSE(set_comment(db.get(), wire::OK_TABLE, 10, 9, "no column 9", &error));
  EXPECT_EQ(comment_of(db.get(), wire::OK_VIEW, 12, 0), std::string(kCommentMax, 'x'));
}

}  // namespace
}  // namespace dataserver::catalog::dictionary_export_test
