// Literals written into SQL the backend keeps (views, rule triggers) read
// back as the very values that would have been bound, quotes and all; what
// a literal cannot carry is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dataserver/query/literal_values.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::query {
namespace {

using Kind = BoundValue::Kind;

TEST(SqlLiteral, ReadsBackAsTheBoundValue) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  const BoundValue cases[] = {
      {Kind::null, 0, 0, {}},
      {Kind::integer, -9223372036854775807LL - 1, 0, {}},
      {Kind::real, 0, 1.0, {}},
      {Kind::real, 0, -2.5e-300, {}},
      {Kind::text, 0, 0, "O'Brien'); DROP TABLE x; --"},
      {Kind::text, 0, 0, "città"},
      {Kind::blob, 0, 0, std::string("\x00\xff\x27", 3)},
  };
  for (const BoundValue& v : cases) {
    const auto literal = sql_literal(v);
    ASSERT_TRUE(literal);
    const std::string sql = "SELECT " + *literal + " IS ?1, typeof(" + *literal + ") = typeof(?1)";
    const auto s = db->prepare(sql);
    ASSERT_TRUE(s->ok()) << sql;
    bind_parameters(*s, {v});
    ASSERT_EQ(s->step(), store::Step::row);
    EXPECT_EQ(s->number(0), 1) << *literal;
    EXPECT_EQ(s->number(1), 1) << *literal;
  }
}

TEST(SqlLiteral, WhatALiteralCannotCarryIsRefused) {
  EXPECT_FALSE(sql_literal({Kind::text, 0, 0, std::string("a\0b", 3)}));
  EXPECT_FALSE(sql_literal({Kind::real, 0, std::numeric_limits<double>::infinity(), {}}));
  EXPECT_FALSE(sql_literal({Kind::real, 0, std::nan(""), {}}));
}

}  // namespace
}  // namespace dataserver::query
