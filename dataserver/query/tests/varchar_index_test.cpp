// A VARCHAR is compared and sorted without its trailing blanks, and the
// backend still answers through the table's indexes: its key, a column
// index, a join's inner table and an ORDER BY each read an index, not the
// whole table or a sort of their own.
#include <gtest/gtest.h>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::query::varchar_index_test {
namespace {

using namespace brenvox;
using namespace dataserver::testing;

// Plans are translated in the default dialect and explained by a private SQLite database that
// holds two small tables. plan_of returns the SQL followed by the steps of EXPLAIN QUERY PLAN, and
// the tests search that string for the rtrim expression, the index name and the absence of a
// temporary B-tree. The queries are planned but not run, so the fixture's rows are not compared
// with any result.
constexpr std::uint32_t kIndexDatabase = 1;
constexpr OperatorWord kIndexEq = 0x18120000;
constexpr std::uint32_t kTags = 1, kUses = 2;
enum Tags : std::uint16_t { kCode = 1, kLabel };
// Starts at 2 because ref is the second column of uses; id needs no name here.
enum Uses : std::uint16_t { kRef = 2 };

// The ref "ab  " and the code "ab" are equal only once trailing blanks are left out, and so are
// the two labels.
const char* const kFixture =
    "table tags\n"
    "column code varchar(6) not null\n"
    "column label varchar(12)\n"
    "key code\n"
    "index tags_label label\n"
    "row ab|Rossi  \n"
    "row cd  |Rossi\n"
    "table uses\n"
    "column id integer not null\n"
    "column ref varchar(6)\n"
    "key id\n"
    "row 1|ab  \n";

class VarcharIndexes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db = sqlite::open_private(&error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(catalog::create_dictionary_catalog(db.get(), kIndexDatabase, "demo", "Admin", &error)) << error;
    ASSERT_TRUE(catalog::load_fixture(db.get(), kFixture, &error)) << error;
  }

  // The backend's plan of the query's SQL, its steps joined by "; ".
  std::string plan_of(Plan plan, std::vector<std::uint32_t> tables) {
    const auto h = holder(std::move(plan), std::move(tables), kIndexDatabase);
    TranslatedQuery q;
    TranslationError e;
    // The refusal is returned in place of a plan, so a search for an index name fails and shows
    // why.
    if (!translate_select(db.get(), cache, kIndexDatabase, *h, &q, &e)) return "refused: " + e.reason;
    auto s = db->prepare("EXPLAIN QUERY PLAN " + q.sql);
    std::string steps;
    while (s->step() == store::Step::row) steps += s->text(3) + "; ";
    return q.sql + " => " + steps;
  }

  std::unique_ptr<store::Connection> db;
  catalog::TableCache cache;
};

// Wraps any source in a projection of the code alone. The label is not among the output columns,
// so the sort test orders by a column the query does not return.
Plan codes(Plan from) {
  std::vector<Item> items;
  items.push_back({0, kCode, column(0, kCode, varchar_type(8))});
  return project(std::move(from), std::move(items));
}

TEST_F(VarcharIndexes, ComparisonsAndSortsWithoutTrailingBlanksStillReadIndexes) {
  const std::string by_key =
      plan_of(codes(restrict(scan(0), cmp(kIndexEq, column(0, kCode, varchar_type(8)), text("ab  ", varchar_type(6))))),
              {kTags});
  // SQLite uses an index on an expression only where the query writes that same expression, so the
  // rtrim in the SQL and the index name in the plan belong together.
  EXPECT_NE(by_key.find("rtrim"), std::string::npos) << by_key;
  EXPECT_NE(by_key.find("USING INDEX pk_tags"), std::string::npos) << by_key;

  const std::string by_label =
      plan_of(codes(restrict(scan(0), cmp(kIndexEq, column(0, kLabel, varchar_type(14)), text("Rossi", varchar_type(7))))),
              {kTags});
  // SQLite words a covering index as "USING COVERING INDEX", which this search would not match. A
  // change to the selected columns can therefore fail the check although the index is still read.
  EXPECT_NE(by_label.find("USING INDEX tags_label"), std::string::npos) << by_label;

  // Table indexes follow the list {kTags, kUses}: scan(1) reads uses and scan(0) reads tags, which
  // the SQL calls b0t0. A SEARCH of b0t0 means that tags is probed by key for a row of uses
  // instead of being read through.
  const std::string joined = plan_of(
      codes(restrict(join(scan(1), scan(0)), cmp(kIndexEq, column(1, kRef, varchar_type(8)), column(0, kCode, varchar_type(8))))),
      {kTags, kUses});
  EXPECT_NE(joined.find("SEARCH b0t0 USING INDEX pk_tags"), std::string::npos) << joined;

  const std::string sorted = plan_of(sort(codes(scan(0)), {by(0, kLabel)}), {kTags});
  EXPECT_NE(sorted.find("USING INDEX tags_label"), std::string::npos) << sorted;
  // SQLite reports a sort of its own as "USE TEMP B-TREE FOR ORDER BY"; its absence shows that the
  // rows come out of the index already in order.
  EXPECT_EQ(sorted.find("TEMP B-TREE"), std::string::npos) << sorted;
}

// GROUP BY, DISTINCT, MIN and MAX take a VARCHAR without its trailing
// blanks too, and still read the index on that value in order instead of
// sorting the table themselves.
TEST_F(VarcharIndexes, GroupsDistinctMinAndMaxStillReadIndexes) {
  const auto label = [] { return column(0, kLabel, varchar_type(14)); };
  std::vector<Aggregate> counted;
  counted.push_back({kCarryColumn, label(), 0});
  counted.push_back({kCount, nullptr, 1});
  const std::string grouped = plan_of(aggregate(group(scan(0), {{0, kLabel}}), std::move(counted), true), {kTags});
  // The carried column must be written with the same rtrim as the grouping below: the labels
  // "Rossi  " and "Rossi" fall into one group, and the bare column could show either.
  EXPECT_NE(grouped.find("SELECT rtrim(b0t0.\"label\") AS c1"), std::string::npos) << grouped;
  EXPECT_NE(grouped.find("GROUP BY rtrim(b0t0.\"label\")"), std::string::npos) << grouped;
  EXPECT_NE(grouped.find("USING INDEX tags_label"), std::string::npos) << grouped;
  EXPECT_EQ(grouped.find("TEMP B-TREE"), std::string::npos) << grouped;

  std::vector<Item> items;
  items.push_back({0, kLabel, label()});
  Plan distinct = project(scan(0), std::move(items));
  distinct->distinct = 1;
  const std::string distinct_plan = plan_of(std::move(distinct), {kTags});
  EXPECT_NE(distinct_plan.find("SELECT DISTINCT rtrim(b0t0.\"label\") AS c1"), std::string::npos) << distinct_plan;
  EXPECT_NE(distinct_plan.find("USING INDEX tags_label"), std::string::npos) << distinct_plan;
  EXPECT_EQ(distinct_plan.find("TEMP B-TREE"), std::string::npos) << distinct_plan;

  // One function to a query, because SQLite goes straight to an end of the index only when a
  // single MIN or MAX is asked for.
  for (const std::uint16_t function : {kMin, kMax}) {
    std::vector<Aggregate> entries;
    entries.push_back({function, label(), 1});
    const std::string extreme = plan_of(aggregate(scan(0), std::move(entries), false), {kTags});
    EXPECT_NE(extreme.find("(rtrim(b0t0.\"label\")) AS c1"), std::string::npos) << extreme;
    // SEARCH matters here: a SCAN of the same index would still name it, but would walk through
    // its entries instead of seeking one end.
    EXPECT_NE(extreme.find("SEARCH b0t0 USING INDEX tags_label"), std::string::npos) << extreme;
  }
}

}  // namespace
}  // namespace dataserver::query::varchar_index_test
