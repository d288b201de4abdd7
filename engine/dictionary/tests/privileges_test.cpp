// The client's privilege checks over the grants that come with the
// dictionary.
#include "engine/dictionary/privileges.h"

#include <gtest/gtest.h>

#include "engine/base/error_codes.h"
#include "engine/dictionary/tests/dictionary_test_support.h"

namespace brenvox::dictionary {
namespace {

namespace fx = wire::fixture;

// The fixture's reader holds SELECT on "orders" and SELECT on column 2 of
// "customers"; the owner and an administrator hold everything.
class Privileges : public ::testing::Test {
 public:
  // The demo dictionary is prepared twice: once as the area that all four users share, and once
  // written to a buffer and opened again, because the reader's grants are taken from that opened
  // form.
  Privileges() : area(testing::opened_area(fx::demo_dictionary())) {
    wire::OpenedDictionary opened;
    EXPECT_EQ(wire::open_dictionary_buffer(testing::written(fx::demo_dictionary()), wire::host_order(), &opened),
              err::kOk);
    // Only the reader gets a privilege block. The owner is told apart by its user id and the
    // administrator by its database privileges word, so neither needs a grant to pass the checks
    // below.
    reader.privilege_block = opened.privileges;
    for (DatabaseUserEntry* e : {&reader, &owner, &dba, &no_grants}) e->dictionary = area.get();
    reader.user_id = fx::kReaderId;
    owner.user_id = fx::kOwnerId;
    dba.user_id = 9;
    dba.database_privileges = 0x00010000;
    no_grants.user_id = 10;
  }
  // Declared before the users, whose dictionary pointers are taken from it without ownership, so
  // it is destroyed after them.
  std::unique_ptr<DictionaryArea> area;
  DatabaseUserEntry reader, owner, dba, no_grants;
};

// Column 0 stands for the whole table. The reader's SELECT on column 2 of "customers" therefore
// passes for column 2 but not for column 0. Asking for column 3 yields the column violation, since
// SELECT is granted on another column; UPDATE, granted on no column, yields the object code even
// for column 2.
TEST_F(Privileges, ColumnAndObjectChecks) {
  const ObjectKey kUnknownTable = wire::make_object_key(wire::OK_TABLE, 999);
  const struct {
    const char* what;
    const DatabaseUserEntry Privileges::*user;
    ObjectKey object;
    std::uint16_t column;
    std::uint32_t required;
    // The low code names one missing right, so INSERT and DELETE missing together report INSERT.
    // Asking with 0 succeeds with no rights when a privilege block has no entry for the table, but
    // is refused for a user without a block.
    code::ErrorWord result;
    // The argument works both ways: 0 asks which rights are held and comes back filled in, while a
    // nonzero request comes back unchanged, also after a refusal.
    std::uint32_t required_after;
  } cases[] = {
      {"owner asks what is granted", &Privileges::owner, fx::kCustomers, 0, 0, 0, kAllRights},
      {"owner deletes", &Privileges::owner, fx::kCustomers, 3, PRIV_DELETE, 0, PRIV_DELETE},
      {"administrator updates", &Privileges::dba, fx::kOrders, 0, PRIV_UPDATE, 0, PRIV_UPDATE},
      {"administrator asks", &Privileges::dba, fx::kOrders, 0, 0, 0, kAllRights},
      {"select on the granted table", &Privileges::reader, fx::kOrders, 2, PRIV_SELECT, 0, PRIV_SELECT},
      {"reader asks about a granted table", &Privileges::reader, fx::kOrders, 0, 0, 0, PRIV_SELECT},
      {"update on a select-only table", &Privileges::reader, fx::kOrders, 0, PRIV_UPDATE,
       code::error_word(err::kUpdateRequired, err::kObjectPrivilege), PRIV_UPDATE},
      {"select on the granted column", &Privileges::reader, fx::kCustomers, 2, PRIV_SELECT, 0, PRIV_SELECT},
      {"select on another column", &Privileges::reader, fx::kCustomers, 3, PRIV_SELECT,
       code::error_word(err::kSelectRequired, err::kColumnPrivilegeViolation), PRIV_SELECT},
      {"select on the whole table", &Privileges::reader, fx::kCustomers, 0, PRIV_SELECT,
       code::error_word(err::kSelectRequired, err::kObjectPrivilege), PRIV_SELECT},
      {"update on the granted column", &Privileges::reader, fx::kCustomers, 2, PRIV_UPDATE,
       code::error_word(err::kUpdateRequired, err::kObjectPrivilege), PRIV_UPDATE},
      {"insert and delete missing", &Privileges::reader, fx::kOrders, 0, PRIV_INSERT | PRIV_DELETE,
       code::error_word(err::kInsertRequired, err::kObjectPrivilege), PRIV_INSERT | PRIV_DELETE},
      {"no grant entry, asking", &Privileges::reader, fx::kBigOrders, 0, 0, 0, 0},
      {"no grant entry, selecting", &Privileges::reader, fx::kBigOrders, 0, PRIV_SELECT,
       code::error_word(err::kSelectRequired, err::kObjectPrivilege), PRIV_SELECT},
      {"no grants at all", &Privileges::no_grants, fx::kOrders, 0, 0,
       code::error_word(0, err::kObjectPrivilege), 0},
      {"unknown object", &Privileges::owner, kUnknownTable, 0, PRIV_SELECT,
       code::error_word(err::kSelectRequired, err::kObjectPrivilege), PRIV_SELECT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, because the check writes its answer through the pointer.
    std::uint32_t required = c.required;
    EXPECT_EQ(check_column_privileges(this->*c.user, c.object, c.column, &required), c.result);
    EXPECT_EQ(required, c.required_after);
  }
}

// For "customers" the word reports SELECT although only column 2 is granted, so it means that the
// right exists somewhere in the table. The column 0 check above still refuses the same reader.
TEST_F(Privileges, ObjectPrivilegesJoinTheColumnGrants) {
  const ObjectPrivileges owned = user_object_privileges(owner, fx::kOrders);
  EXPECT_TRUE(owned.all_rights);
  EXPECT_EQ(owned.word, kAllRights);
  const ObjectPrivileges columns = user_object_privileges(reader, fx::kCustomers);
  EXPECT_FALSE(columns.all_rights);
  EXPECT_EQ(columns.word, PRIV_SELECT);
  EXPECT_EQ(user_object_privileges(reader, fx::kBigOrders).word, 0u);
}

// Rights already granted are left out before a code is chosen: DELETE and INSERT wanted with
// nothing granted give the INSERT code, but with INSERT granted they give the DELETE code. Missing
// bits that have no code of their own give 0.
TEST(PrivilegeErrorCode, FirstMissingInBitOrder) {
  const struct {
    std::uint32_t required, granted;
    ErrorCode code;
  } cases[] = {
      {PRIV_SELECT, 0, err::kSelectRequired},
      {PRIV_DELETE | PRIV_INSERT, 0, err::kInsertRequired},
      {PRIV_DELETE | PRIV_INSERT, PRIV_INSERT, err::kDeleteRequired},
      {PRIV_UPDATE, PRIV_SELECT, err::kUpdateRequired},
      {PRIV_REFERENCE, 0, err::kReferenceRequired},
      {PRIV_EXECUTE | PRIV_GRANT, 0, 0},
      {1u << 31, 0, err::kGrantRequired},
      {PRIV_SELECT, PRIV_SELECT, 0},
      {0x12345, 0, 0},  // the number kept with a grant is not a right
  };
  for (const auto& c : cases) EXPECT_EQ(privilege_error_code(c.required, c.granted), c.code) << c.required;
}

}  // namespace
}  // namespace brenvox::dictionary
