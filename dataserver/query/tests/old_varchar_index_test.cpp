// VARCHAR keys and indexes an earlier dataserver made on SQLite are made
// again on the compared value, and queries then read them.
#include <gtest/gtest.h>

#include "dataserver/query/query_translator.h"
#include "dataserver/query/tests/old_varchar_index_cases.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::query {
namespace {

using namespace old_indexes;

TEST(OldVarcharIndexes, AreMadeAgainOnceAndCollidingKeysKeepTheirRows) {
  std::string error;
  auto db = sqlite::open_private(&error);
  ASSERT_TRUE(db) << error;
  catalog::TableCache cache;
  const PlanOf plan_of = [&](Plan plan, std::vector<std::uint32_t> tables) {
    const auto h = holder(std::move(plan), std::move(tables), kDatabase);
    TranslatedQuery q;
    TranslationError e;
    if (!translate_select(db.get(), cache, kDatabase, *h, &q, &e)) return "refused: " + e.reason;
    auto s = db->prepare("EXPLAIN QUERY PLAN " + q.sql);
    bind_parameters(*s, q.parameters);
    std::string steps;
    while (s->step() == store::Step::row) steps += s->text(3) + "; ";
    return steps;
  };
  // SQLite keeps a key constraint of CREATE TABLE as a unique index on the
  // stored value, which can only be dropped with the table.
  const Searches searches = [](const std::string& plan, const std::string& index) {
    return plan.find("SEARCH b0t0 USING INDEX " + index + " ") != std::string::npos ||
           plan.find("SEARCH b0t0 USING COVERING INDEX " + index + " ") != std::string::npos;
  };
  run(db.get(), plan_of, searches, "CREATE UNIQUE INDEX old_tags_code ON \"tags\" (\"code\");");
}

}  // namespace
}  // namespace dataserver::query
