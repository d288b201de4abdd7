// Literals written into SQL the backend keeps (views, rule triggers) read
// back as the very values that would have been bound, quotes and all; what
// a literal cannot carry is refused. A quoted name names that very object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dataserver/query/literal_values.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::query {
namespace {

using Kind = BoundValue::Kind;

// Values and names are turned into SQL text, run on a private SQLite database and checked by
// asking that database what it understood. For values, the text from sql_literal stands beside the
// same value bound as ?1 in one query; for names, the text from sql_identifier creates a table
// that is then looked up by its bound name.
TEST(SqlLiteral, ReadsBackAsTheBoundValue) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  // The smallest 64-bit integer is written as a subtraction because its digits alone overflow long
  // long before the minus applies. The blob gives its length, 3, since it starts with a zero byte;
  // its last byte, 0x27, is a quote.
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
    // IS instead of =, because NULL = NULL yields NULL and not 1. The typeof comparison is needed
    // as well: SQLite holds 1 and 1.0 equal, so a real written without its fraction would pass the
    // first check.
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

TEST(SqlIdentifier, NamesTheVeryObjectQuotesAndAll) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  // Put between quotes without doubling its own, the third name would read as two statements,
  // creating tables x and y.
  for (const std::string name : {"plain", "with \"quotes\"", "x\" (v INTEGER); CREATE TABLE \"y"}) {
    std::string error;
    ASSERT_TRUE(db->execute("CREATE TABLE " + sql_identifier(name) + " (v INTEGER)", &error)) << error;
    const auto s = db->prepare("SELECT count(*) FROM sqlite_schema WHERE name = ?1");
    s->bind(1, name);
    ASSERT_EQ(s->step(), store::Step::row);
    EXPECT_EQ(s->number(0), 1) << name;
  }
  // Three names, three entries: no name created anything beside its own table.
  const auto all = db->prepare("SELECT count(*) FROM sqlite_schema");
  ASSERT_EQ(all->step(), store::Step::row);
  EXPECT_EQ(all->number(0), 3);
}

}  // namespace
}  // namespace dataserver::query
