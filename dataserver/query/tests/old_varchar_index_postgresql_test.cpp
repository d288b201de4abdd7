// VARCHAR keys and indexes an earlier dataserver made on PostgreSQL are
// made again on the compared value, and queries then read them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "dataserver/query/query_translator.h"
#include "dataserver/query/tests/old_varchar_index_cases.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/connection.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::query {
namespace {

using namespace old_indexes;

TEST(PostgresqlOldVarcharIndexes, AreMadeAgainOnceAndCollidingKeysKeepTheirRows) {
  const std::string schema = "ov" + std::to_string(::getpid());
  postgresql::Error pg_error;
  auto admin = postgresql::Connection::open(postgresql::test_cluster_conninfo(), &pg_error);
  ASSERT_TRUE(admin) << pg_error.message;
  admin->drop_schema(schema);  // left by a killed run of the same process id
  ASSERT_TRUE(admin->create_schema(schema)) << admin->error().message;
  {
    std::string error;
    auto db = postgresql::open_test_database(schema, &error);
    ASSERT_TRUE(db) << error;
    catalog::TableCache cache;
    const PlanOf plan_of = [&](Plan plan, std::vector<std::uint32_t> tables) {
      const auto h = holder(std::move(plan), std::move(tables), kDatabase);
      TranslatedQuery q;
      TranslationError e;
      if (!translate_select(db.get(), cache, kDatabase, *h, &q, &e, postgresql_dialect())) return "refused: " + e.reason;
      auto s = db->prepare("EXPLAIN " + q.sql);
      bind_parameters(*s, q.parameters);
      std::string lines;
      while (s->step() == store::Step::row) lines += s->text(0) + "; ";
      return lines;
    };
    // A handful of rows: only a plan that may not read the table whole
    // shows whether an index serves.
    ASSERT_TRUE(db->execute("SET enable_seqscan = off", &error)) << error;
    const Searches searches = [](const std::string& plan, const std::string& index) {
      return plan.find(" " + index + " on ") != std::string::npos && plan.find("Index Cond") != std::string::npos;
    };
    run(db.get(), plan_of, searches, "ALTER TABLE \"tags\" ADD PRIMARY KEY (\"code\");");
  }
  EXPECT_TRUE(admin->drop_schema(schema)) << admin->error().message;
}

}  // namespace
}  // namespace dataserver::query
