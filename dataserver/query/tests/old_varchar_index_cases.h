// A database whose VARCHAR key and indexes were made the earlier way, on the
// stored value with its trailing blanks, and what making them again does:
// the same steps on each backend, told apart only by the SQL that makes
// the old key and by the backend's plan text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"

namespace dataserver::query::old_indexes {

using namespace brenvox;
using namespace dataserver::testing;

constexpr std::uint32_t kDatabase = 1;
constexpr OperatorWord kEq = 0x18120000;
constexpr std::uint32_t kTags = 1, kCodes = 2;
enum Tags : std::uint16_t { kCode = 1, kLabel };
enum Codes : std::uint16_t { kTag = 2 };

inline const char* const kFixture =
    "table tags\n"
    "column code varchar(6) not null\n"
    "column label varchar(12)\n"
    "key code\n"
    "index tags_label label\n"
    "row ab|Rossi  \n"
    "row cd  |Rossi\n"
    "table codes\n"
    "column id integer not null\n"
    "column tag varchar(6)\n"
    "key id\n"
    "row 1|x\n"
    "row 3|y\n"
    "row 4|\\N\n"
    "row 5|\\N\n";

// The backend's plan lines of the query's SQL.
using PlanOf = std::function<std::string(Plan, std::vector<std::uint32_t>)>;
// Whether the plan finds its rows by searching that index (not by reading
// it whole, as a backend may do for a covering index).
using Searches = std::function<bool(const std::string& plan, const std::string& index)>;

// The column is read at its own width, as the client reads it: a narrower
// read is a conversion, which no index serves.
inline Plan rows_where(std::uint16_t column_number, std::uint16_t width, const std::string& value) {
  std::vector<Item> items;
  items.push_back({0, column_number, column(0, column_number, varchar_type(width))});
  return project(restrict(scan(0), cmp(kEq, column(0, column_number, varchar_type(width)), text(value, varchar_type(6)))),
                 std::move(items));
}

inline std::int64_t count_rows(store::Connection* db, const std::string& table) {
  auto s = db->prepare("SELECT count(*) FROM " + table);
  return s->step() == store::Step::row ? s->number(0) : -1;
}

inline bool recorded(store::Connection* db) {
  auto s = db->prepare("SELECT 1 FROM catalog_settings WHERE name = 'trimmed_varchar_indexes'");
  return s->step() == store::Step::row;
}

// old_primary_key: the SQL that keeps tags.code unique the earlier way,
// after its index of today is dropped.
inline void run(store::Connection* db, const PlanOf& plan_of, const Searches& searches,
                const std::string& old_primary_key) {
  std::string error;
  ASSERT_TRUE(catalog::create_dictionary_catalog(db, kDatabase, "demo", "Admin", &error)) << error;
  ASSERT_TRUE(catalog::load_fixture(db, kFixture, &error)) << error;
  catalog::KeyDefinition unique_tag{"codes_tag", 0, kCodes, kTag, 1, 0, 0, {}};
  {
    auto owner = db->prepare("SELECT owner_id FROM catalog_objects WHERE kind = 1 AND id = 2");
    ASSERT_EQ(owner->step(), store::Step::row);
    unique_tag.owner = owner->number(0);
  }
  ASSERT_TRUE(db->begin_write(&error) && catalog::create_key(db, unique_tag, &error) && db->commit(&error)) << error;

  // A new database has nothing to make again.
  EXPECT_EQ(catalog::remake_untrimmed_varchar_indexes(db).outcome, catalog::IndexUpgrade::not_needed);

  // The earlier way: each index on the stored value, and a second 'x'
  // that the old candidate key let in because of its blanks.
  ASSERT_TRUE(db->execute("DROP INDEX \"pk_tags\";" + old_primary_key +
                              "DROP INDEX \"tags_label\"; CREATE INDEX \"tags_label\" ON \"tags\" (\"label\");"
                              "DROP INDEX \"codes_tag\"; CREATE UNIQUE INDEX \"codes_tag\" ON \"codes\" (\"tag\");"
                              "INSERT INTO \"codes\" (\"id\", \"tag\") VALUES (2, 'x  ');"
                              "DELETE FROM catalog_settings WHERE name = 'trimmed_varchar_indexes'",
                          &error))
      << error;
  const std::string by_code_before = plan_of(rows_where(kCode, 6, "ab  "), {kTags});
  EXPECT_FALSE(searches(by_code_before, "pk_tags")) << by_code_before;
  const std::string by_label_before = plan_of(rows_where(kLabel, 12, "Rossi"), {kTags});
  EXPECT_FALSE(searches(by_label_before, "tags_label")) << by_label_before;

  // The colliding key keeps its old index and every row; the others are
  // made again and read, but nothing is recorded, so that the next open
  // tries again.
  const catalog::IndexUpgradeResult first = catalog::remake_untrimmed_varchar_indexes(db);
  EXPECT_EQ(first.outcome, catalog::IndexUpgrade::collisions) << first.error;
  ASSERT_EQ(first.collisions.size(), 1u);
  EXPECT_EQ(first.collisions[0].key, "codes_tag");
  EXPECT_EQ(first.collisions[0].table, "codes");
  EXPECT_EQ(first.collisions[0].value, "x");
  EXPECT_EQ(count_rows(db, "codes"), 5);
  EXPECT_FALSE(recorded(db));
  const std::string by_code = plan_of(rows_where(kCode, 6, "ab  "), {kTags});
  EXPECT_TRUE(searches(by_code, "pk_tags")) << by_code;
  const std::string by_label = plan_of(rows_where(kLabel, 12, "Rossi"), {kTags});
  EXPECT_TRUE(searches(by_label, "tags_label")) << by_label;
  const std::string by_tag_kept = plan_of(rows_where(kTag, 6, "x"), {kCodes});
  EXPECT_FALSE(searches(by_tag_kept, "codes_tag")) << by_tag_kept;
  // The key made again refuses a value that differs only by its blanks.
  EXPECT_FALSE(db->execute("INSERT INTO \"tags\" (\"code\", \"label\") VALUES ('ab ', 'Verdi')", &error));
  EXPECT_EQ(db->last_error_kind(), store::ErrorKind::duplicate_key) << error;

  // Once the rows are told apart the key is made again too, and it is
  // recorded: the next open does nothing.
  ASSERT_TRUE(db->execute("UPDATE \"codes\" SET \"tag\" = 'x2' WHERE \"id\" = 2", &error)) << error;
  const catalog::IndexUpgradeResult second = catalog::remake_untrimmed_varchar_indexes(db);
  EXPECT_EQ(second.outcome, catalog::IndexUpgrade::remade) << second.error;
  EXPECT_TRUE(recorded(db));
  const std::string by_tag = plan_of(rows_where(kTag, 6, "x "), {kCodes});
  EXPECT_TRUE(searches(by_tag, "codes_tag")) << by_tag;
  EXPECT_EQ(catalog::remake_untrimmed_varchar_indexes(db).outcome, catalog::IndexUpgrade::not_needed);
  EXPECT_EQ(count_rows(db, "codes"), 5);
  EXPECT_EQ(count_rows(db, "tags"), 2);
}

}  // namespace dataserver::query::old_indexes
