// The translator on its own: what reaches the SQL text and what is bound,
// and the trees it refuses, with their codes.
#include "dataserver/query/query_translator.h"

#include <gtest/gtest.h>

#include <functional>

#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::query::query_translator_test {
namespace {

using namespace brenvox;
using namespace dataserver::testing;

// Plan trees are built by hand, passed to translate_select over the select fixture's database, and
// judged by what comes back: SQL text, bound parameters and table keys on success, an error code
// on refusal. The SQL is only inspected as text, not run. names_where fixes the outer shape, a
// projection over a restriction over a scan, so most cases vary nothing but the condition.
constexpr std::uint32_t kDatabase = 1;
constexpr OperatorWord kEq = 0x18120000, kLike = 0x40120000;

class Translator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db = open_select_fixture(kDatabase, &error);
    ASSERT_TRUE(db) << error;
  }
  void TearDown() override { db.reset(); }

  // The plan is consumed: it moves into a holder whose table list is what scan(0) and column(0,
  // ...) index, so {1} puts table 1 at index 0. The database argument changes only those tables;
  // the database translate_select works for stays kDatabase, so kDatabase + 1 means a table of
  // database 2 asked for from database 1.
  bool translate(Plan plan, std::vector<std::uint32_t> tables, TranslatedQuery* q, TranslationError* e,
                 std::uint32_t database = kDatabase) {
    const auto h = holder(std::move(plan), std::move(tables), kDatabase);
    for (auto& t : h->tables) t.database = database;
    return translate_select(db.get(), cache, kDatabase, *h, q, e);
  }

  std::unique_ptr<store::Connection> db;
  catalog::TableCache cache;
};

Plan names_where(Value condition) {
  std::vector<Item> items;
  items.push_back({0, kName, column(0, kName, char_type(12))});
  return project(restrict(scan(0), std::move(condition)), std::move(items));
}

// Operands are moved into the vector one by one, because an initializer list could only copy them.
Value compare(OperatorWord w, Value a, Value b) {
  std::vector<Value> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return op(w, std::move(v));
}

TEST_F(Translator, LiteralsAreBoundAndNeverReachTheSqlText) {
  const std::string hostile = "x'); DROP TABLE customers; --";
  TranslatedQuery q;
  TranslationError e;
  ASSERT_TRUE(translate(names_where(compare(kEq, column(0, kTown, varchar_type(40)), text(hostile, varchar_type(40)))), {1},
                        &q, &e))
      << e.reason;
  EXPECT_EQ(q.sql.find("DROP"), std::string::npos) << q.sql;
  ASSERT_EQ(q.parameters.size(), 1u);
  EXPECT_EQ(q.parameters[0].kind, BoundValue::Kind::text);
  EXPECT_EQ(q.parameters[0].bytes, hostile);

  // A LIKE pattern is bound too, with GLOB's own "[" made plain.
  ASSERT_TRUE(translate(names_where(compare(kLike, column(0, kName, char_type(12)), text("[R]*", char_type(12)))), {1}, &q,
                        &e));
  // The same q is passed again, so a count of one also shows that the first query's parameter did
  // not stay behind.
  ASSERT_EQ(q.parameters.size(), 1u);
  // The "[" becomes the one-character class "[[]", the "]" after R then stands for itself, and "*"
  // goes through unchanged as a wildcard.
  EXPECT_EQ(q.parameters[0].bytes, "[[]R]*");
  EXPECT_EQ(q.tables, (std::vector<ObjectKey>{wire::make_object_key(wire::OK_TABLE, 1)}));
}

TEST_F(Translator, TreesItCannotExpressAreRefusedWithTheirCodes) {
  struct Case {
    const char* name;
    // A factory instead of a finished tree: translate takes its plan by value, and nothing can be
    // moved out of a const array.
    std::function<Plan()> plan;
    std::uint32_t database;
    ErrorCode code;
  };
  // With {1} as the table list, base table 3 lies past the only entry, index 0. The case of the
  // other database compares 1 with 1, so its condition names no column and cannot be the cause of
  // the refusal.
  const Case cases[] = {
      {"a set operation",
       [] {
         auto p = scan(0);
         p->operation = PlanOperation::set_operation_6;
         p->child = scan(0);
         p->second_child = scan(0);
         return p;
       },
       kDatabase, err::kNotImplemented},
      {"a table of another database", [] { return names_where(compare(kEq, integer(1), integer(1))); }, kDatabase + 1,
       err::kNotImplemented},
      {"a column past the table's last",
       [] { return names_where(compare(kEq, column(0, 9, kInteger), integer(1))); }, kDatabase, err::kRecordInconsistent},
      {"a base table the holder lacks",
       [] { return names_where(compare(kEq, column(3, kId, kInteger), integer(1))); }, kDatabase, err::kRecordInconsistent},
      {"an operator without its operands",
       [] { return names_where(op(kEq, {})); }, kDatabase, err::kRecordInconsistent},
      {"a computed column nothing computes",
       [] { return names_where(compare(kEq, column(kComputedTable, 4, kInteger), integer(1))); }, kDatabase,
       err::kRecordInconsistent},
      {"a restriction without a condition", [] { return names_where(nullptr); }, kDatabase, err::kRecordInconsistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranslatedQuery q;
    TranslationError e;
    EXPECT_FALSE(translate(c.plan(), {1}, &q, &e, c.database));
    EXPECT_EQ(e.code, c.code) << e.reason;
  }
}

}  // namespace
}  // namespace dataserver::query::query_translator_test
