// Definitions carried out on the backend, the same on each: a new catalog,
// tables that gain, lose and rename columns with their rows kept, unique
// keys and indexes, views, table and domain rules whose triggers refuse a
// row with the rule's message (an unknown result passes) and follow a
// renamed column, domains dropped
// with their rules, and fixtures.
// After every change the catalog still reads back through the engine's
// dictionary check.
#include <gtest/gtest.h>

#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/catalog_users.h"
#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/domain_rule_triggers.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/catalog/tests/test_backend.h"
#include "dataserver/catalog/view_catalog.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog::backend_definitions_test {
namespace {

using namespace brenvox;

// The tests give these words both to columns and to the domains those columns use, so that the
// types agree.
const TypeWord kInteger = make_type_word(DAL_INTEGER, 0, 0);
const TypeWord kName = make_type_word(DAL_CHAR, 10, 0);
constexpr const char* kDone = "done";

// Each test runs once per backend and starts from its own new catalog with one empty table, Items.
// The table keeps its name as given, while the SQL of the tests uses the lower-case backend names.
class BackendDefinitions : public ::testing::TestWithParam<store::Backend> {
 protected:
  void SetUp() override {
    // The steps of the setup are asserted, not just expected: without a connection or a table id
    // the tests would go on with a null pointer or the id 0.
    db = database.open(GetParam(), &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(create_dictionary_catalog(db, 1, "demo", "Admin", &error)) << error;
    TableDefinition t{"Items", "", {{1, "id", kInteger, false, 0, {}}, {2, "qty", kInteger, true, 0, {}},
                                    {3, "name", kName, true, 0, {}}}, "id"};
    const auto id = create_table(db, t, &error);
    ASSERT_TRUE(id) << error;
    items = *id;
  }

  // The backend's answer to a change: kDone, or its message.
  std::string run(const std::string& sql) {
    // Success gives kDone and a failure gives the backend's text, so a test can compare with
    // kRuleViolationMessage exactly or, where the wording differs between backends, only ask that
    // it is not kDone.
    std::string message;
    return db->execute(sql, &message) ? kDone : message;
  }
  // The rows of a query, each value as text, NULL as "NULL", ";" after each row.
  std::string query(const std::string& sql) {
    // For example, two rows of two columns come out as "1,bolt;2,NULL;". NULL is asked for before
    // the text is read, so it can be told from an empty text. A query without rows gives an empty
    // string.
    auto s = db->prepare(sql);
    std::string out;
    while (s->step() == store::Step::row) {
      for (int i = 0; i < s->column_count(); ++i)
        out += (i ? "," : "") + (s->is_null(i) ? std::string("NULL") : s->text(i));
      out += ";";
    }
    return out;
  }
  // A domain of one INTEGER component, owned by the database's owner.
  std::optional<std::uint32_t> domain_of(const char* name, TypeWord type, bool nullable) {
    // The type passed in sets the single component; integer_domain below fixes it to INTEGER.
    const auto owner = owner_id(db, "");
    if (!owner) return std::nullopt;
    DomainDefinition d;
    d.name = name;
    d.owner = *owner;
    // The 0 means that the component is a plain type. A domain's id in its place builds the new
    // domain on that one, as a later test does.
    d.components = {{type, 0, nullable}};
    return create_domain(db, d, &error);
  }
  std::optional<std::uint32_t> integer_domain(const char* name, bool nullable) {
    return domain_of(name, kInteger, nullable);
  }

  // The connection in db comes from this member and is not deleted by the tests. error keeps the
  // message of the last failed call, which the assertions print.
  TestDatabase database;
  store::Connection* db = nullptr;
  std::string error;
  std::uint32_t items = 0;
};

TEST_P(BackendDefinitions, ACatalogNumbersItsGroupsAndReadsBack) {
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  ASSERT_TRUE(create_group(db, "Readers", &error)) << error;
  ASSERT_TRUE(create_group(db, "Writers", &error)) << error;
  // The groups are looked up in another case than they were created in, so this also checks that
  // their names ignore case.
  const auto readers = find_group(db, "readers"), writers = find_group(db, "WRITERS");
  ASSERT_TRUE(readers && writers);
  EXPECT_NE(*readers, *writers);
  // The setup has already made the catalog, so the same call again has to fail.
  EXPECT_FALSE(create_dictionary_catalog(db, 1, "demo", "Admin", &error)) << "a catalog is made once";
}

TEST_P(BackendDefinitions, ColumnsComeAndGoWithTheRowsKept) {
  ASSERT_EQ(run("INSERT INTO items(id, qty, name) VALUES (1, 5, 'bolt'), (2, NULL, 'nut')"), kDone);
  // EXPECT_NE alone would accept any failure, so the error kind is checked after it to make sure
  // that the row was refused for the expected reason.
  EXPECT_NE(run("INSERT INTO items(id, qty) VALUES (NULL, 1)"), kDone) << "the key is NOT NULL";
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::null_in_not_null);
  EXPECT_NE(run("INSERT INTO items(id) VALUES (1)"), kDone) << "the key is unique";
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::duplicate_key);

  // The number passed in does not matter: add_column sets it, here to 4, one above the three
  // existing columns.
  TableColumn added{0, "Price", kInteger, true, 0, {}};
  ASSERT_TRUE(add_column(db, items, added, &error)) << error;
  EXPECT_EQ(added.number, 4);
  // The refusal comes before the ALTER TABLE, so no weight column is left behind.
  TableColumn not_null{0, "weight", kInteger, false, 0, {}};
  EXPECT_FALSE(add_column(db, items, not_null, &error)) << "a new column allows NULLs";
  EXPECT_EQ(query("SELECT id, qty, name, price FROM items ORDER BY id"), "1,5,bolt,NULL;2,NULL,nut,NULL;");
  ASSERT_EQ(run("INSERT INTO items(id, price) VALUES (3, 70)"), kDone);

  // Column 2 is qty. After the drop, name moves from 3 to 2 and Price from 4 to 3, and the numbers
  // used below are the new ones.
  ASSERT_TRUE(drop_column(db, items, 2, &error)) << error;
  EXPECT_EQ(query("SELECT id, name, price FROM items ORDER BY id"), "1,bolt,NULL;2,nut,NULL;3,NULL,70;");
  auto table = read_table(db, items);
  ASSERT_TRUE(table);
  // Columns come back in number order, so index 2 is the third column. It must be Price with
  // number 3, which shows that the gap was closed, and its name keeps the case it was given.
  ASSERT_EQ(table->columns.size(), 3u);
  EXPECT_EQ(table->columns[2].name, "Price");
  EXPECT_EQ(table->columns[2].number, 3);
  EXPECT_FALSE(drop_column(db, items, 1, &error)) << "the key uses the column";

  // Number 2 now means name, since qty is gone. A wrong shift in the catalog would rename another
  // column or fail here.
  ASSERT_TRUE(rename_column(db, items, 2, "label", &error)) << error;
  ASSERT_TRUE(rename_table(db, items, "Parts", &error)) << error;
  EXPECT_EQ(query("SELECT label FROM parts WHERE id = 1"), "bolt;");
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;

  // The id from the setup still finds the table after its rename. Items was the only table, so no
  // column row may be left once it is dropped.
  ASSERT_TRUE(drop_table(db, items, &error)) << error;
  EXPECT_FALSE(relation_exists(db, "parts"));
  EXPECT_EQ(query("SELECT count(*) FROM catalog_columns"), "0;");
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

TEST_P(BackendDefinitions, KeysAndIndexesAreBackendIndexes) {
  const auto owner = owner_id(db, "");
  ASSERT_TRUE(owner);
  // The key is on column 3, name. The two inserts below have different ids, so only this key can
  // refuse the second one.
  const auto key = create_key(db, {"unique_name", *owner, items, 3, 1, 0, 0, {}}, &error);
  ASSERT_TRUE(key) << error;
  ASSERT_EQ(run("INSERT INTO items(id, name) VALUES (1, 'bolt')"), kDone);
  EXPECT_NE(run("INSERT INTO items(id, name) VALUES (2, 'bolt')"), kDone);
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::duplicate_key);
  // The index covers columns 2 and 3, so qty cannot be dropped while it exists, although no key
  // uses that column.
  const auto index = create_index(db, {"by_qty_name", *owner, items, 0, false, false, {2, 3}}, &error);
  ASSERT_TRUE(index) << error;
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  EXPECT_FALSE(drop_column(db, items, 2, &error)) << "an index uses the column";
  ASSERT_TRUE(drop_index(db, *index, &error)) << error;
  ASSERT_TRUE(drop_key(db, *key, &error)) << error;
  // The same row was refused above. It passes now, so drop_key has removed the uniqueness from the
  // backend and not only the catalog entry.
  EXPECT_EQ(run("INSERT INTO items(id, name) VALUES (2, 'bolt')"), kDone);
  EXPECT_TRUE(drop_column(db, items, 2, &error)) << error;
}

TEST_P(BackendDefinitions, AViewShowsItsTablesRowsUntilItIsDropped) {
  // Of these rows only the second has qty above 1, so the view must show 2 alone.
  ASSERT_EQ(run("INSERT INTO items(id, qty) VALUES (1, 1), (2, 5)"), kDone);
  ViewDefinition v;
  v.name = "Stock";
  // The view names its column Code while the SELECT below returns id: the view's names are given
  // to the selected columns by position.
  v.columns = {{1, "Code", kInteger, true, 0, {}}};
  v.sources = {0};
  v.select_sql = "SELECT id FROM items WHERE qty > 1";
  v.query = {1, 2, 3};
  const auto view = create_view(db, v, &error);
  ASSERT_TRUE(view) << error;
  EXPECT_EQ(query("SELECT code FROM stock"), "2;");
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  ASSERT_TRUE(drop_view(db, *view, &error)) << error;
  EXPECT_FALSE(relation_exists(db, "stock"));
}

TEST_P(BackendDefinitions, ATableRuleRefusesRowsWithItsMessage) {
  // The rule belongs to the table, so the domain is 0. The condition reads the changed row through
  // NEW.
  const auto rule = create_rule(db, {"positive", "", items, 0, "NEW.\"qty\" > 0", "create rule ..."}, &error);
  ASSERT_TRUE(rule) << error;
  // 0 > 0 is false, so the row is refused. Nothing of it is stored, which is why the next insert
  // can use id 1 again.
  EXPECT_EQ(run("INSERT INTO items(id, qty) VALUES (1, 0)"), kRuleViolationMessage);
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::trigger_raised);
  EXPECT_EQ(run("INSERT INTO items(id, qty) VALUES (1, NULL)"), kDone) << "unknown passes";
  // The stored row has qty NULL, so it is the new value -1 that is refused: the rule guards
  // updates as well as inserts.
  EXPECT_EQ(run("UPDATE items SET qty = -1"), kRuleViolationMessage);
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  ASSERT_TRUE(drop_rule(db, *rule, &error)) << error;
  EXPECT_EQ(run("UPDATE items SET qty = -1"), kDone);

  // A text in the condition that looks like the quoting around a trigger's
  // body stays a text.
  const auto quoted = create_rule(db, {"named", "", items, 0, "NEW.\"name\" <> '$dal$ end'", "create rule ..."}, &error);
  ASSERT_TRUE(quoted) << error;
  // The value equals the text in the condition, so <> is false and the row is refused. If part of
  // the text had been taken for quoting, the rule could not have been made or would compare with
  // something else.
  EXPECT_EQ(run("INSERT INTO items(id, name) VALUES (2, '$dal$ end')"), kRuleViolationMessage);
  EXPECT_EQ(run("INSERT INTO items(id, name) VALUES (2, 'end')"), kDone);
  ASSERT_TRUE(drop_rule(db, *quoted, &error)) << error;

  // A table dropped with its rule takes the triggers with it.
  ASSERT_TRUE(create_rule(db, {"positive", "", items, 0, "NEW.\"qty\" > 0", "create rule ..."}, &error))
      << error;
  // The rule was made again while row 1 holds qty -1, so making a rule does not check the rows
  // already stored. The drop then has to remove the rule's guards and its catalog rows along with
  // the table.
  ASSERT_TRUE(drop_table(db, items, &error)) << error;
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

// A table rule's condition as the rule translator writes it: over the
// columns it reads, taken from the changed row under their aliases. The
// literal names the column the same way and stays as it is.
TEST_P(BackendDefinitions, ATableRuleFollowsARenamedColumnAndKeepsItFromBeingDropped) {
  // Three things here look like the column: the reference NEW."qty", the alias "qty" the outer
  // condition uses, and the text in the literal. A rename has to reach the reference and leave the
  // literal alone.
  const std::string condition =
      "(SELECT (\"t0\".\"qty\" > 0 AND \"t0\".\"name\" <> 'NEW.\"qty\" AS ') "
      "FROM (SELECT NEW.\"qty\" AS \"qty\", NEW.\"name\" AS \"name\") AS \"t0\")";
  ASSERT_TRUE(create_rule(db, {"positive", "", items, 0, condition, "create rule ..."}, &error)) << error;
  ASSERT_TRUE(rename_column(db, items, 2, "amount", &error)) << error;
  EXPECT_EQ(run("INSERT INTO items(id, amount, name) VALUES (1, 0, 'a')"), kRuleViolationMessage);
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::trigger_raised);
  // The amount 5 satisfies the first half, so only the comparison with the literal can refuse this
  // row. Had the rename changed the literal to the new column name, the row would pass.
  EXPECT_EQ(run("INSERT INTO items(id, amount, name) VALUES (1, 5, 'NEW.\"qty\" AS ')"), kRuleViolationMessage);
  EXPECT_EQ(run("INSERT INTO items(id, amount, name) VALUES (1, 5, 'a')"), kDone);
  // A second rename shows that the condition kept after the first one can be followed again. The
  // update then meets row 1, stored above with 5, and -1 is refused.
  ASSERT_TRUE(rename_column(db, items, 2, "total", &error)) << error;
  EXPECT_EQ(run("UPDATE items SET total = -1"), kRuleViolationMessage);

  // No key or index uses column 2, so the refusal comes from the table's rule. It is made before
  // any guard is removed, and the update below shows that the rule still works.
  EXPECT_FALSE(drop_column(db, items, 2, &error)) << "the rule reads the column";
  EXPECT_EQ(run("UPDATE items SET total = -1"), kRuleViolationMessage);
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

TEST_P(BackendDefinitions, ADomainRuleGuardsEveryColumnOfItsDomain) {
  const auto domain = integer_domain("Small", true);
  ASSERT_TRUE(domain) << error;
  // Only width is of the domain; id has the same type but no domain, so the rule must not apply to
  // it.
  TableDefinition t{"Boxes", "", {{1, "id", kInteger, false, 0, {}}, {2, "width", kInteger, true, *domain, {}}}, "id"};
  const auto boxes = create_table(db, t, &error);
  ASSERT_TRUE(boxes) << error;

  // kDomainRuleValue takes the place of a column name in the condition, because one domain rule is
  // applied to the columns of several tables.
  const std::string condition = std::string("(") + kDomainRuleValue + " < 100)";
  const auto rule = create_rule(db, {"small_only", "", 0, *domain, condition, "create rule ..."}, &error);
  ASSERT_TRUE(rule) << error;
  EXPECT_EQ(run("INSERT INTO boxes(id, width) VALUES (1, 700)"), kRuleViolationMessage);
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::trigger_raised);
  EXPECT_EQ(run("INSERT INTO boxes(id, width) VALUES (1, NULL)"), kDone) << "unknown passes";

  // A column added of the domain is guarded too; dropping the other keeps it so.
  TableColumn height{0, "height", kInteger, true, *domain, {}};
  // The new column gets number 3, and add_column renews the domain triggers at its end. The update
  // with 500 can only be refused if height is among the guarded columns.
  ASSERT_TRUE(add_column(db, *boxes, height, &error)) << error;
  EXPECT_EQ(run("UPDATE boxes SET height = 500"), kRuleViolationMessage);
  // Dropping width removes the table's domain triggers and makes them again for what remains.
  // Height moves from 3 to 2, the number by which it is renamed below.
  ASSERT_TRUE(drop_column(db, *boxes, 2, &error)) << error;
  EXPECT_EQ(run("UPDATE boxes SET height = 500"), kRuleViolationMessage);
  EXPECT_EQ(run("UPDATE boxes SET height = 50"), kDone);
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;

  // A renamed column keeps its guard, under its new name.
  ASSERT_TRUE(rename_column(db, *boxes, 2, "tall", &error)) << error;
  EXPECT_EQ(run("UPDATE boxes SET tall = 500"), kRuleViolationMessage);
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::trigger_raised);
  EXPECT_EQ(run("UPDATE boxes SET tall = 60"), kDone);

  ASSERT_TRUE(drop_rule(db, *rule, &error)) << error;
  EXPECT_EQ(run("UPDATE boxes SET tall = 500"), kDone);
  // The variable starts with another value than the one expected, so the check at the end passes
  // only if create_rule has set it.
  RuleFailure failure = RuleFailure::catalog;
  EXPECT_FALSE(create_rule(db, {"bad", "", 0, *domain, "no_such_column > 1", ""}, &error, &failure))
      << "the backend checks a condition when the rule is made";
  EXPECT_EQ(failure, RuleFailure::condition_refused);
}

// A simple domain whose component is another domain (a client may send
// one) takes that domain's default and rule, step by step; its own rule
// does not reach the domain it is built on.
TEST_P(BackendDefinitions, ADomainBuiltOnAnotherTakesItsDefaultAndRule) {
  const auto amount = integer_domain("Amount", true);
  ASSERT_TRUE(amount) << error;
  const auto owner = owner_id(db, "");
  ASSERT_TRUE(owner);
  // The base goes into the component's second field, where the helper of the fixture puts 0.
  // Discount is built on Price and Price on Amount, which gives a chain of three domains.
  const auto built_on = [&](const char* name, std::uint32_t base) {
    DomainDefinition d;
    d.name = name;
    d.owner = *owner;
    d.components = {{kInteger, base, true}};
    return create_domain(db, d, &error);
  };
  const auto price = built_on("Price", *amount);
  ASSERT_TRUE(price) << error;
  const auto discount = built_on("Discount", *price);
  ASSERT_TRUE(discount) << error;
  // Each of the three columns stands at another distance from Amount: plain uses it directly, base
  // is one step away and cut two.
  TableDefinition t{"Tariffs", "", {{1, "id", kInteger, false, 0, {}}, {2, "base", kInteger, true, *price, {}},
                                    {3, "cut", kInteger, true, *discount, {}}, {4, "plain", kInteger, true, *amount, {}}},
                    "id"};
  const auto tariffs = create_table(db, t, &error);
  ASSERT_TRUE(tariffs) << error;

  // The default is made on Amount after the table exists, so the columns cannot have copied it
  // when they were created. All three must find it through their chain of domains.
  DefaultDefinition d{"amount_one", "", 0, 0, kDefaultValue, 0, {1, 0, 0, 0}, false, "create default ...", *amount};
  ASSERT_TRUE(create_default(db, d, &error)) << error;
  const auto defaults = column_defaults(db, *tariffs);
  for (std::uint16_t column : {2, 3, 4}) {
    SCOPED_TRACE(column);
    ASSERT_TRUE(defaults.contains(column));
    EXPECT_EQ(defaults.at(column).value, d.value);
  }

  const std::string positive = std::string("(") + kDomainRuleValue + " > 0)";
  ASSERT_TRUE(create_rule(db, {"amount_positive", "", 0, *amount, positive, "create rule ..."}, &error)) << error;
  const std::string small = std::string("(") + kDomainRuleValue + " < 100)";
  ASSERT_TRUE(create_rule(db, {"discount_small", "", 0, *discount, small, "create rule ..."}, &error)) << error;
  // The first two rows fail amount_positive, through Price and through the longer chain of
  // Discount. In the third, 150 is positive, so only discount_small can refuse it. The last has
  // 150 in base and plain, which passes because Discount's own rule does not reach the domains
  // below it. Refused rows leave nothing, so id 1 serves for all four.
  struct Case {
    const char* insert;
    std::string answer;
  } cases[] = {
      {"(1, -1, NULL, NULL)", kRuleViolationMessage}, {"(1, NULL, -1, NULL)", kRuleViolationMessage},
      {"(1, NULL, 150, NULL)", kRuleViolationMessage}, {"(1, 150, 99, 150)", kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    EXPECT_EQ(run(std::string("INSERT INTO tariffs(id, base, cut, plain) VALUES ") + c.insert), c.answer);
  }
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

// The backend checks a condition over a typed value of the domain when the
// rule is made: a text's type carries the collation its columns have.
TEST_P(BackendDefinitions, ARuleOnACharacterDomainGuardsItsColumns) {
  struct Case {
    const char* domain;
    TypeWord type;
  } cases[] = {{"Code", make_type_word(DAL_CHAR, 6, 0)}, {"Note", make_type_word(DAL_VARCHAR, 20, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    const auto domain = domain_of(c.domain, c.type, true);
    ASSERT_TRUE(domain) << error;
    // Both cases run in the same database, so the table and the rule take the domain's name into
    // theirs to stay distinct.
    const std::string table = std::string("Has") + c.domain;
    TableDefinition t{table, "", {{1, "id", kInteger, false, 0, {}}, {2, "word", c.type, true, *domain, {}}}, "id"};
    ASSERT_TRUE(create_table(db, t, &error)) << error;
    const std::string condition = std::string("(") + kDomainRuleValue + " <> 'bad')";
    const auto rule = create_rule(db, {std::string("no_bad_") + c.domain, "", 0, *domain, condition, "create rule ..."},
                                  &error);
    ASSERT_TRUE(rule) << error;
    // The table is HasCode or HasNote in the catalog but hascode or hasnote in the backend, so the
    // SQL uses the backend form.
    const std::string insert = "INSERT INTO " + backend_name(table) + "(id, word) VALUES ";
    EXPECT_EQ(run(insert + "(1, 'bad')"), kRuleViolationMessage);
    EXPECT_EQ(run(insert + "(1, 'good')"), kDone);
    EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  }
}

TEST_P(BackendDefinitions, ADomainWithARuleIsDroppedOnceNoTableUsesIt) {
  const auto domain = integer_domain("Meter", false);
  ASSERT_TRUE(domain) << error;
  TableDefinition t{"Meters", "", {{1, "id", kInteger, false, *domain, {}}}, "id"};
  const auto meters = create_table(db, t, &error);
  ASSERT_TRUE(meters) << error;
  const std::string condition = std::string("(") + kDomainRuleValue + " > 0)";
  ASSERT_TRUE(create_rule(db, {"meter_positive", "", 0, *domain, condition, "create rule ..."}, &error)) << error;

  // The column in Meters keeps the domain in use. Dropping the table deletes its column rows, and
  // only then can the domain be dropped.
  EXPECT_TRUE(domain_in_use(db, *domain));
  ASSERT_TRUE(drop_table(db, *meters, &error)) << error;
  EXPECT_FALSE(domain_in_use(db, *domain));
  ASSERT_TRUE(drop_domain(db, *domain, &error)) << error;
  // Meter and its rule are the only ones this test makes, so both counts must reach 0.
  EXPECT_EQ(query("SELECT count(*) FROM catalog_domains"), "0;");
  EXPECT_EQ(query("SELECT count(*) FROM catalog_rules"), "0;") << "the domain's rule goes with it";
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
}

TEST_P(BackendDefinitions, AFixtureMakesItsTablesAndRows) {
  const std::string fixture =
      "table customers\n"
      "column id integer not null\n"
      "column name char(12)\n"
      "column balance decimal(8,2)\n"
      "column opened date\n"
      "key id\n"
      "index by_name name\n"
      "row 1|Rossi   |12.5|2020-01-31\n"
      "row 2|\\N|-0.07|\\N\n";
  ASSERT_TRUE(load_fixture(db, fixture, &error)) << error;
  // A backend with scaled decimals keeps decimal(8,2) as a whole number of hundredths: 12.5 is
  // stored as 1250 and -0.07 as -7. The others give the value with its two decimals.
  const std::string balances = dialect_of(*db).scaled_decimals() ? "1250;-7;" : "12.50;-0.07;";
  EXPECT_EQ(query("SELECT balance FROM customers ORDER BY id"), balances);
  // The blanks that pad Rossi in the fixture are not part of what is read back, and \N has become
  // NULL.
  EXPECT_EQ(query("SELECT id, name, opened FROM customers ORDER BY id"), "1,Rossi,2020-01-31;2,NULL,NULL;");
  EXPECT_TRUE(dictionary_reads_back(db, &error)) << error;
  // The table and column lines are good, but x is not an integer. The load has to fail as a whole,
  // so table t must not exist afterwards.
  EXPECT_FALSE(load_fixture(db, "table t\ncolumn a integer\nrow x\n", &error));
  EXPECT_FALSE(relation_exists(db, "t")) << "a bad fixture leaves nothing";
}

// Makes one run of the whole suite for each backend that test_backends gives, with
// backend_test_name supplying the name of each run.
INSTANTIATE_TEST_SUITE_P(On, BackendDefinitions, test_backends(), backend_test_name);

}  // namespace
}  // namespace dataserver::catalog::backend_definitions_test
