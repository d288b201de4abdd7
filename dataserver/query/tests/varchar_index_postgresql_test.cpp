// On PostgreSQL too, a VARCHAR grouped, made DISTINCT or taken by MIN and
// MAX without its trailing blanks is read through the index on that value.
#include <gtest/gtest.h>
#include <unistd.h>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/connection.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::query::varchar_index_postgresql_test {
namespace {

using namespace brenvox;
using namespace dataserver::testing;

// A small fixture is loaded into a schema of its own on the test cluster, four plans are
// translated in PostgreSQL's dialect, and EXPLAIN tells how the backend would read the table.
// plan_of joins the SQL and the plan into one string, so the expectations can search both. An
// administrative connection creates the schema before the database is opened on it and drops it
// after that is closed.
constexpr std::uint32_t kDatabase = 1;
constexpr std::uint32_t kTags = 1;
enum Tags : std::uint16_t { kCode = 1, kLabel };

// The two labels differ only in trailing blanks, so without them both rows hold the same value.
const char* const kFixture =
    "table tags\n"
    "column code varchar(6) not null\n"
    "column label varchar(12)\n"
    "key code\n"
    "index tags_label label\n"
    "row ab|Rossi  \n"
    "row cd  |Rossi\n";

class PostgresqlVarcharIndexes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs that share a cluster out of each other's schema.
    schema_ = "v" + std::to_string(::getpid());
    postgresql::Error pg_error;
    admin_ = postgresql::Connection::open(postgresql::test_cluster_conninfo(), &pg_error);
    ASSERT_TRUE(admin_) << pg_error.message;
    admin_->drop_schema(schema_);  // left by a killed run of the same process id
    ASSERT_TRUE(admin_->create_schema(schema_)) << admin_->error().message;
    std::string error;
    db = postgresql::open_test_database(schema_, &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(catalog::create_dictionary_catalog(db.get(), kDatabase, "demo", "Admin", &error)) << error;
    ASSERT_TRUE(catalog::load_fixture(db.get(), kFixture, &error)) << error;
    // Two rows: only a plan that may not read the table whole shows
    // whether the index serves.
    ASSERT_TRUE(db->execute("SET enable_seqscan = off", &error)) << error;
  }
  // Runs even when SetUp stopped at a failed assertion, so admin_ may still be null. The database
  // connection is closed first, so that it is no longer using the schema when the schema is
  // dropped.
  void TearDown() override {
    db.reset();
    if (admin_) {
      EXPECT_TRUE(admin_->drop_schema(schema_)) << admin_->error().message;
    }
  }

  // The backend's plan of the query's SQL, its lines joined by "; ".
  std::string plan_of(Plan plan) {
    const auto h = holder(std::move(plan), {kTags}, kDatabase);
    TranslatedQuery q;
    TranslationError e;
    // A refusal comes back as text: the searches for rtrim and the index then fail and print the
    // reason.
    if (!translate_select(db.get(), cache, kDatabase, *h, &q, &e, postgresql_dialect())) return "refused: " + e.reason;
    auto s = db->prepare("EXPLAIN " + q.sql);
    std::string lines;
    while (s->step() == store::Step::row) lines += s->text(0) + "; ";
    return q.sql + " => " + lines;
  }

  std::string schema_;
  std::unique_ptr<postgresql::Connection> admin_;
  std::unique_ptr<store::Connection> db;
  catalog::TableCache cache;
};

TEST_F(PostgresqlVarcharIndexes, GroupsDistinctMinAndMaxReadTheIndexOnTheTrimmedValue) {
  // A lambda, because each plan takes over its own column tree. The length 14 is the column's 12
  // characters plus the two-byte count in front of them.
  const auto label = [] { return column(0, kLabel, varchar_type(14)); };
  std::vector<Plan> plans;
  std::vector<Aggregate> counted;
  counted.push_back({kCarryColumn, label(), 0});
  counted.push_back({kCount, nullptr, 1});
  plans.push_back(aggregate(group(scan(0), {{0, kLabel}}), std::move(counted), true));
  std::vector<Item> items;
  items.push_back({0, kLabel, label()});
  // The DISTINCT query is a plain projection of the label; the flag set on its root node makes it
  // distinct.
  plans.push_back(project(scan(0), std::move(items)));
  plans.back()->distinct = 1;
  for (const std::uint16_t function : {kMin, kMax}) {
    std::vector<Aggregate> entries;
    entries.push_back({function, label(), 1});
    plans.push_back(aggregate(scan(0), std::move(entries), false));
  }
  for (Plan& p : plans) {
    const std::string plan = plan_of(std::move(p));
    EXPECT_NE(plan.find("rtrim(b0t0.\"label\")"), std::string::npos) << plan;
    // PostgreSQL writes "Index Scan using" and, for a descending read, "Index Scan Backward
    // using", so this matches either direction. A bitmap scan says "on" before the index name and
    // would not match.
    EXPECT_NE(plan.find("using tags_label"), std::string::npos) << plan;
    // An index read in order already brings equal labels together, so a Sort node would mean that
    // its order went unused.
    EXPECT_EQ(plan.find("Sort"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace dataserver::query::varchar_index_postgresql_test
