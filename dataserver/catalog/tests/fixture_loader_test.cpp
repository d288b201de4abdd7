// Fixture files loaded into a fresh database: the backend rows keep the
// store's forms, the catalog answers the open through the engine's own
// dictionary check, and a bad file changes nothing.
#include "dataserver/catalog/fixture_loader.h"

#include <gtest/gtest.h>

#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/wire/dictionary_open.h"

namespace dataserver::catalog::fixture_loader_test {
namespace {

using namespace brenvox;

// Values in a row are split at "|" and follow the order of the columns; \N stands for null, and
// nothing after the last "|" is an empty string. Lines starting with "#" and blank lines are
// skipped.
constexpr const char* kCustomersFixture =
    "# the utility's customers\n"
    "table customers\n"
    "column id integer not null\n"
    "column name char(12)\n"
    "column balance decimal(8,2)\n"
    "column opened date\n"
    "column note varchar(10)\n"
    "\n"
    "key id\n"
    "row 1|Rossi   |12.5|2020-01-31|città\n"
    "row 2|\\N|-0.07|\\N|\n";

// Starts from a catalog without any objects, so the first table loaded gets id 1 and a count of 0
// proves that nothing was left behind.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db = sqlite::open_private(nullptr);
    ASSERT_TRUE(db);
    std::string error;
    ASSERT_TRUE(create_dictionary_catalog(db.get(), 1, "demo", "Admin", &error)) << error;
  }
  void TearDown() override { db.reset(); }

  // Joins the first column of the result rows, each followed by ";", so that a whole result
  // compares as one string; no rows give an empty string.
  std::string query(const char* sql) {
    auto s = db->prepare(sql);
    std::string out;
    while (s->step() == store::Step::row) out += (s->is_null(0) ? "NULL" : s->text(0)) + ";";
    return out;
  }

  std::unique_ptr<store::Connection> db;
};

TEST_F(Fixture, RowsKeepTheStoresFormsAndTheCatalogOpens) {
  std::string error;
  ASSERT_TRUE(load_fixture(db.get(), kCustomersFixture, &error)) << error;
  // quote() shows the stored form: numbers appear bare, text in quotes, and null apart from ''.
  // The decimals are kept as whole numbers scaled by 2 places, so 12.5 becomes 1250 and -0.07
  // becomes -7, and the char value loses its trailing blanks.
  EXPECT_EQ(query("SELECT quote(id) || ',' || quote(name) || ',' || quote(balance) || ',' || quote(opened) || ',' "
                  "|| quote(note) FROM customers ORDER BY id"),
            "1,'Rossi',1250,'2020-01-31','città';2,NULL,-7,NULL,'';");

  const auto table = read_table(db.get(), 1);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->columns.size(), 5u);
  // Index 2 is "balance", declared decimal(8,2), and index 0 is "id", declared not null.
  EXPECT_EQ(table->columns[2].type, make_type_word(DAL_DECIMAL, 8, 2));
  EXPECT_FALSE(table->columns[0].nulls_ok);

  std::vector<std::uint8_t> buffer;
  // A table from a fixture must also survive the export and the engine's open-time check, not just
  // be readable in the backend.
  ASSERT_EQ(write_database_dictionary(db.get(), {"Admin", 0}, &buffer, &error), err::kOk) << error;
  wire::OpenedDictionary opened;
  ASSERT_EQ(wire::open_dictionary_buffer(buffer, wire::host_order(), &opened), err::kOk);
  dictionary::DictionaryArea area(std::move(opened));
  EXPECT_EQ(area.find_by_owner_name("admin", "CUSTOMERS").key(), wire::make_object_key(wire::OK_TABLE, 1));
}

// The cases share one database, so a table "t" left by one would make a later case fail with
// "already exists" instead of its own message.
TEST_F(Fixture, AnyBadLineLeavesTheDatabaseAsItWas) {
  // For decimal(4,1), 1.25 has one decimal place too many, and 1234.5 needs five digits where four
  // are allowed. Some cases fail late, after a valid row or a complete first table, and those
  // earlier parts must vanish too.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"row 1\n", "before any table"},
      {"table t\ncolumn a integr\n", "unknown type"},
      {"table t\ncolumn a char(3)\nrow abcd\n", "bad value"},
      {"table t\ncolumn a decimal(4,1)\nrow 1.25\n", "bad value"},
      {"table t\ncolumn a decimal(4,1)\nrow 1234.5\n", "bad value"},
      {"table t\ncolumn a integer not null\nrow \\N\n", "bad value"},
      {"table t\ncolumn a integer\nrow 1|2\n", "row with 2 values"},
      {"table t\ncolumn a date\nrow 2020-1-1\n", "bad value"},
      {"table t\ncolumn a integer\nrow 1\ncolumn b integer\n", "columns after rows"},
      {"table t owner nobody\ncolumn a integer\nrow 1\n", "unknown owner"},
      {"table t\ncolumn a integer\nkey b\nrow 1\n", "primary key"},
      {"table t\ncolumn a integer\ntable t\ncolumn a integer\n", "already exists"},
      {"table \"t\" x\n", "owner"},
      {"table t;drop\ncolumn a integer\n", "bad name"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(load_fixture(db.get(), c.text, &error)) << c.text;
    // The expected text is a part of the message, so the loader may add details around it.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    EXPECT_EQ(query("SELECT count(*) FROM catalog_objects"), "0;") << c.text;
    // Looks for the backend's own table as well, since the catalog could be clean while the
    // created table remained.
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE name = 't'"), "0;") << c.text;
  }
}

}  // namespace
}  // namespace dataserver::catalog::fixture_loader_test
