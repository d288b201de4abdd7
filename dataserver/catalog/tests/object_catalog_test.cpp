// Views, rules, defaults and variables in the catalog and the backend: a
// rule's triggers refuse rows until the rule is dropped, a dropped view
// leaves no backend view, a counter hands out its values in order and
// cannot be dropped while a default uses it, and every object reads back
// through the engine's dictionary check, on each backend.
#include <gtest/gtest.h>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/catalog/view_catalog.h"
#include "dataserver/catalog/tests/test_backend.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog::object_catalog_test {
namespace {

using namespace brenvox;

// Checks each catalog change from two sides: what the backend then accepts or holds, seen through
// run and relation_exists, and whether the whole catalog still exports, seen through
// dictionary_reads_back. SetUp gives each case a newly opened database with a dictionary catalog
// and one table, items, whose id the cases pass on as the owner of rules and defaults. The create
// calls return an id that later reads and drops need, so those results are asserted before use.
// All calls write their message to the one shared error string, which is printed when an
// expectation fails.
class ObjectCatalog : public ::testing::TestWithParam<store::Backend> {
 protected:
  // The order matters: the catalog is created in the opened database, and the table is then
  // entered in that catalog. A fatal failure here makes GoogleTest skip the case's body, so the
  // cases use db and table_id unchecked.
  void SetUp() override {
    db = database.open(GetParam(), &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(create_dictionary_catalog(db, 1, "demo", "Admin", &error)) << error;
    // The key column id refuses NULL while qty accepts it; the rule case relies on this to store a
    // row with no quantity.
    TableDefinition t{"items", "", {{1, "id", make_type_word(DAL_INTEGER, 0, 0), false, 0, {}},
                                   {2, "qty", make_type_word(DAL_INTEGER, 0, 0), true, 0, {}}}, "id"};
    const auto id = create_table(db, t, &error);
    ASSERT_TRUE(id) << error;
    table_id = *id;
  }
  // The backend's answer to a change: store::Step::done, or the error's message.
  std::string run(const char* sql) {
    // Success and failure come back as one string, so a case can compare a refusal with the exact
    // rule message.
    std::string message;
    return db->execute(sql, &message) ? "done" : message;
  }

  TestDatabase database;
  // Borrowed from database, which owns the connection and closes it when the fixture is destroyed.
  store::Connection* db = nullptr;
  std::string error;
  std::uint32_t table_id = 0;
};

TEST_P(ObjectCatalog, ARuleRefusesRowsUntilItIsDropped) {
  const auto rule = create_rule(db, {"positive", "", table_id, 0, "NEW.\"qty\" > 0", "create rule ..."}, &error);
  ASSERT_TRUE(rule) << error;
  // 0 > 0 is false, so the row is refused and id 1 stays free for the next insert, which uses it
  // again.
  EXPECT_EQ(run("INSERT INTO items VALUES (1, 0)"), kRuleViolationMessage);
  EXPECT_EQ(run("INSERT INTO items VALUES (1, NULL)"), "done");  // unknown passes
  // The only row holds NULL, and the update would make it -1, so this shows the rule covers
  // updates as well as inserts.
  EXPECT_EQ(run("UPDATE items SET qty = -1"), kRuleViolationMessage);
  // Starts at a value other than the expected one, so the check below proves that create_rule set
  // it.
  RuleFailure failure = RuleFailure::catalog;
  EXPECT_FALSE(create_rule(db, {"second", "", table_id, 0, "1", ""}, &error, &failure)) << "a table has one rule";
  EXPECT_EQ(failure, RuleFailure::owner_has_rule);
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  ASSERT_TRUE(drop_rule(db, *rule, &error)) << error;
  // The same update that was refused above now passes, so the drop removed the backend's triggers
  // and not just the catalog entry.
  EXPECT_EQ(run("UPDATE items SET qty = -1"), "done");
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

TEST_P(ObjectCatalog, AViewIsABackendViewUntilItIsDropped) {
  ViewDefinition v;
  v.name = "Stock";
  v.columns = {{1, "Code", make_type_word(DAL_INTEGER, 0, 0), true, 0, {}}};
  v.sources = {0};
  v.select_sql = "SELECT id FROM items WHERE qty > 1";
  v.query = {1, 2, 3};
  const auto view = create_view(db, v, &error);
  ASSERT_TRUE(view) << error;
  // relation_exists quotes the name, so on PostgreSQL only the lower-case spelling matches: the
  // view Stock is kept as stock. The column name read back below keeps its capital.
  EXPECT_TRUE(relation_exists(db, "stock"));
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  const auto read = read_relation(db, wire::make_object_key(wire::OK_VIEW, *view));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->backend_name, "stock");
  ASSERT_EQ(read->columns.size(), 1u);
  EXPECT_EQ(read->columns[0].name, "Code");
  ASSERT_TRUE(drop_view(db, *view, &error)) << error;
  // The drop has to clear both sides: the backend's view and the catalog's description of it.
  EXPECT_FALSE(relation_exists(db, "stock"));
  EXPECT_FALSE(read_relation(db, wire::make_object_key(wire::OK_VIEW, *view)));
}

TEST_P(ObjectCatalog, ACounterHandsOutItsValuesAndOutlivesNoDefault) {
  VariableDefinition c{"next_id", "", kCounterTag, make_type_word(DAL_INTEGER, 0, 0), {}, 10, false, ""};
  const auto counter = create_variable(db, c, &error);
  ASSERT_TRUE(counter) << error;
  // The counter starts at 10, so the first take stores 11 and returns 10, and the second stores 12
  // and returns 11. An empty result equals neither number, so a failed take fails the check too.
  EXPECT_EQ(take_counter_value(db, *counter, &error), 10);
  EXPECT_EQ(take_counter_value(db, *counter, &error), 11);
  DefaultDefinition d{"item_id", "", table_id, 1, kDefaultCounter, *counter, {}, false, ""};
  const auto def = create_default(db, d, &error);
  ASSERT_TRUE(def) << error;
  // The identical definition is sent again; the first default already occupies column 1 of the
  // table.
  EXPECT_FALSE(create_default(db, d, &error)) << "a column has one default";
  EXPECT_EQ(column_defaults(db, table_id).at(1).counter_id, *counter);
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  // The default still names the counter. Once it is dropped, the same call succeeds below.
  EXPECT_FALSE(drop_variable(db, *counter, &error));
  ASSERT_TRUE(drop_default(db, *def, &error)) << error;
  EXPECT_TRUE(column_defaults(db, table_id).empty());
  EXPECT_TRUE(drop_variable(db, *counter, &error)) << error;
  EXPECT_FALSE(take_counter_value(db, *counter, &error));
}

TEST_P(ObjectCatalog, OnlyPlainVariablesAreSetAndSequencesKeepTheirTable) {
  // Creation checks the table's length and not its content, so 512 equal bytes will do.
  const std::vector<std::uint8_t> table(512, 7);
  const auto seq =
      create_variable(db, {"order", "", kCollatingSequenceTag, 0x200002, table, {}, false, ""}, &error);
  ASSERT_TRUE(seq) << error;
  EXPECT_EQ(collating_table(db, *seq), table);
  // The update is limited to the plain class, so the sequence's id matches no row and its table
  // stays as it was.
  EXPECT_FALSE(set_variable_value(db, *seq, {1, 0, 0, 0}, false, &error));
  const auto plain = create_variable(
      db, {"limit", "", kPlainVariableTag, make_type_word(DAL_INTEGER, 0, 0), {5, 0, 0, 0}, {}, false, ""},
      &error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(set_variable_value(db, *plain, {7, 0, 0, 0}, false, &error)) << error;
  // An unknown tag and a table of 2 bytes are both turned away before anything is written.
  EXPECT_FALSE(create_variable(db, {"bad", "", "Xyz", 0, {}, {}, true, ""}, &error));
  EXPECT_FALSE(
      create_variable(db, {"short", "", kCollatingSequenceTag, 0x200002, {1, 2}, {}, false, ""}, &error));
}

// The prefix and the parameter's name frame each test name, as in On/ObjectCatalog.(case)/SQLite.
INSTANTIATE_TEST_SUITE_P(On, ObjectCatalog, test_backends(), backend_test_name);

}  // namespace
}  // namespace dataserver::catalog::object_catalog_test
