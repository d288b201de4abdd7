// The translators writing for PostgreSQL: the SQL text and the bound
// parameters of real query trees and change records over the fixture's
// tables, and the statements PostgreSQL cannot compute by DAL's rules,
// which are refused rather than answered differently.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/query/change_translator.h"
#include "dataserver/query/literal_values.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/values/bcd.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::query::postgresql_dialect_test {
namespace {

using namespace brenvox;
using namespace dataserver::testing;

// Passed to open_select_fixture, to each holder and to each translate call alike, so that a plan,
// its table references and the catalog read for them name the same database.
constexpr std::uint32_t kDialectDatabase = 1;
// A base is a table's position in the holder's list, not its catalog id. select() lists customers
// first and meters second, so base 0 becomes the alias b0t0 and base 1 becomes b0t1.
constexpr std::uint16_t kCustomersBase = 0, kMetersBase = 1;
constexpr std::uint32_t kDialectCustomersId = 1, kMetersId = 2;
constexpr OperatorWord kDialectEq = 0x18120000, kGt = 0x08120000, kAnd = 0x101A0000;
constexpr OperatorWord kDialectLike = 0x40120000, kNotLike = 0x40920000;
// No plan node stands for an outer join: the kind travels in the word of the comparison that
// customers_join_meters puts in the restriction above a plain join. With one of these words the
// comparison is written as the ON clause of a LEFT, RIGHT or FULL JOIN; with kDialectEq it stays
// in WHERE after a CROSS JOIN.
constexpr OperatorWord kLeftOuter = 0x20120000, kRightOuter = 0x28120000, kFullOuter = 0x30120000;
constexpr OperatorWord kExists = 0x50110000, kIn = 0x192A0000, kGtAll = 0x082A0000;
constexpr OperatorWord kAdd = 0x080A0000, kMultiply = 0x180A0000, kDivide = 0x200A0000, kRemainder = 0x280A0000;

// Usable only in a plan whose holder lists customers first. Inside meters_query or target_where
// base 0 is that holder's own table, so conditions there are built with column(0, ...) directly.
Value cust(std::uint16_t c) { return column(kCustomersBase, c, customers_type(c)); }
Value meter(std::uint16_t c) { return column(kMetersBase, c, meters_type(c)); }
Item cust_item(std::uint16_t c) { return {kCustomersBase, c, cust(c)}; }

// The caller states the result type; it is not worked out from the operands. The expected SQL
// depends on it: the same division of balance by 3 is written with a factor of 100 for a result of
// scale 2, and without one for scale 0.
Value arith(OperatorWord w, Value a, Value b, TypeWord result) {
  return op(w, values(std::move(a), std::move(b)), result);
}
// The node carries the target type alone. The source type is the operand's own, and the two
// together choose the SQL, as the five conversions in the query cases show.
Value converted(Value v, TypeWord to) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::conversion;
  n->type = to;
  n->operands.push_back(std::move(v));
  return n;
}
// The literal's value is the double's own eight bytes, copied as they lie in memory, and not a
// printed number.
Value real(double v) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kFloat;
  n->value.resize(sizeof v);
  std::memcpy(n->value.data(), &v, sizeof v);
  return n;
}

// The customers whose row passes a condition, their ids in id order.
Plan customers_where(Value condition) {
  std::vector<Item> items;
  items.push_back(cust_item(kId));
  // The explicit sort is why the texts built through here end in ORDER BY b0t0."id" NULLS FIRST. A
  // plan without a sort, as from customers_value, is ordered by the table's "dal$rowid" instead.
  return sort(project(restrict(scan(kCustomersBase), std::move(condition)), std::move(items)),
              {by(kCustomersBase, kId)});
}

// One computed value of every customer.
Plan customers_value(Value v) {
  std::vector<Item> items;
  // A computed value belongs to no base table, so the item names kComputedTable and a number of
  // its own; the SQL then calls it c1.
  items.push_back({kComputedTable, 1, std::move(v)});
  return project(scan(kCustomersBase), std::move(items));
}

Plan customers_join_meters(OperatorWord join_word) {
  std::vector<Item> items;
  items.push_back(cust_item(kId));
  items.push_back({kMetersBase, kSerial, meter(kSerial)});
  // The join itself has no condition. Both the matching columns and the kind of join are in the
  // comparison above it.
  return project(restrict(join(scan(kCustomersBase), scan(kMetersBase)), cmp(join_word, cust(kId), meter(kCustomer))),
                 std::move(items));
}

// A query over meters alone (base 0 of its own holder) selecting one column.
std::unique_ptr<ExprHolder> meters_query(Value condition, std::uint16_t selected) {
  std::vector<Item> items;
  items.push_back({0, selected, column(0, selected, meters_type(selected))});
  Plan p = scan(0);
  // A null condition leaves the restriction out, and the SQL then has no WHERE at all, as in the
  // IN and greater-than-ALL cases.
  if (condition) p = restrict(std::move(p), std::move(condition));
  // The holder is separate from the surrounding query's. Used as a sub-query its base 0 is written
  // b1t0, while as the source of an INSERT it is the outermost query and is written b0t0.
  return holder(project(std::move(p), std::move(items)), {kMetersId}, kDialectDatabase);
}

// Bound values as "kind:value", in order.
std::string shown(const std::vector<BoundValue>& parameters) {
  std::string out;
  for (const BoundValue& p : parameters) {
    if (!out.empty()) out += ", ";
    switch (p.kind) {
      case BoundValue::Kind::null:
        out += "null";
        break;
      case BoundValue::Kind::integer:
        out += "integer:" + std::to_string(p.integer);
        break;
      case BoundValue::Kind::real:
        // std::to_string writes six decimals, so 0.5 is expected as real:0.500000 and 99.5 as
        // real:99.500000.
        out += "real:" + std::to_string(p.real);
        break;
      case BoundValue::Kind::text:
        // The bytes are shown as they are, with no quotes or trimming, so a case can tell
        // "text:Roma" from "text:Roma  " with its two blanks.
        out += "text:" + p.bytes;
        break;
      default:
        // The content is left out here, so a comparison through this function shows that such a
        // value was bound but not which one.
        out += "bytes";
        break;
    }
  }
  return out;
}

// Gives each test its own database and catalog cache, so the defaults that one test creates are
// not seen by another. The database only supplies the catalog for translation: the tests compare
// SQL text and bound values and never run the SQL they get.
class PostgresqlTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db = open_select_fixture(kDialectDatabase, &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use db without
    // checking it.
    ASSERT_TRUE(db) << error;
  }

  bool select(Plan plan, TranslatedQuery* q, TranslationError* e, const SqlDialect& dialect = postgresql_dialect()) {
    // Both tables are listed even when the plan scans only customers, which keeps the base numbers
    // fixed; a table that is not scanned does not appear in the FROM clause. The order of this
    // list must agree with kCustomersBase and kMetersBase.
    const auto h = holder(std::move(plan), {kDialectCustomersId, kMetersId}, kDialectDatabase);
    return translate_select(db.get(), cache, kDialectDatabase, *h, q, e, dialect);
  }
  TableReference table(std::uint32_t id) const { return {kDialectDatabase, wire::make_object_key(wire::OK_TABLE, id)}; }
  std::unique_ptr<ExprHolder> target_where(std::uint32_t id, Value condition) const {
    // A bare restriction over the target table, with no projection, since only its condition goes
    // into the UPDATE or DELETE. The target is base 0 here even for meters, so meter(), which
    // names base 1, does not fit.
    return holder(restrict(scan(0), std::move(condition)), {id}, kDialectDatabase);
  }
  // A one-row INSERT into meters of that serial and fee, the other
  // columns not given.
  InsertRowStatement meter_row(std::int32_t serial, std::int64_t fee_hundredths) const {
    InsertRowStatement r;
    r.table = table(kMetersId);
    std::vector<ColumnDescriptor> columns(4);
    for (std::uint16_t i = 0; i < 4; ++i) columns[i].type = meters_type(static_cast<std::uint16_t>(i + 1));
    // Besides returning the row's length, this fills in null_offset and data_offset from the types
    // set above, so it must run before the offsets are used below.
    r.stored_length = static_cast<std::uint16_t>(compute_row_layout(4, columns.data()));
    // Filling the row with 3 sets each column's indicator to "not given"; the two columns that are
    // given then have theirs set to 0. The columns left at 3 do not appear in the INSERT.
    r.row.assign(r.stored_length, 3);
    r.row[columns[0].null_offset] = 0;
    std::memcpy(r.row.data() + columns[0].data_offset, &serial, sizeof serial);
    r.row[columns[3].null_offset] = 0;
    // The fee is counted in hundredths, so -1234 is the value bound as -12.34.
    wide_to_bcd(type_length(columns[3].type), fee_hundredths, r.row.data() + columns[3].data_offset);
    return r;
  }

  std::unique_ptr<store::Connection> db;
  // Shared by the translations of one test. What it has read of the catalog may be kept, so a test
  // that changes the catalog does so before its first translation.
  catalog::TableCache cache;
};

TEST_F(PostgresqlTranslation, QueriesAreWrittenInPostgresqlSpelling) {
  struct Case {
    const char* name;
    // A function rather than a plan, because select() takes the plan over: each case builds its
    // own when its turn comes.
    std::function<Plan()> plan;
    const char* sql;
    // In the form shown() writes, in the order of $1, $2 and so on; empty when nothing is bound.
    const char* parameters;
  };
  const Case cases[] = {
      {"a condition on a text column, its literal typed",
       [] { return customers_where(cmp(kDialectEq, cust(kTown), text("Roma", varchar_type(20)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (rtrim(b0t0.\"town\") = rtrim($1::text)) ORDER "
       "BY b0t0.\"id\" NULLS FIRST",
       "text:Roma"},
      {"a CHAR literal bound without its padding",
       [] { return customers_where(cmp(kDialectEq, cust(kName), text("Rossi", char_type(12)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"name\" = $1::text) ORDER "
       "BY b0t0.\"id\" NULLS FIRST",
       "text:Rossi"},
      {"a DECIMAL literal bound by its true value",
       [] { return customers_where(cmp(kGt, cust(kBalance), decimal(1250, decimal_type(8, 2)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"balance\" > $1::numeric) "
       "ORDER BY b0t0.\"id\" NULLS FIRST",
       "text:12.50"},
      {"a DECIMAL against an integer and a float",
       [] {
         // The two literals need different treatment: an integer is compared with the exact column
         // directly, while a float makes the column be cast to double precision first. Parameters
         // are numbered from left to right, so -4 is $1 and 0.5 is $2.
         return customers_where(cmp(kAnd, cmp(kGt, cust(kBalance), integer(-4)), cmp(kGt, cust(kBalance), real(0.5))));
       },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"balance\" > $1::bigint) "
       "AND (CAST(b0t0.\"balance\" AS double precision) > $2::double precision) ORDER BY b0t0.\"id\" "
       "NULLS FIRST",
       "integer:-4, real:0.500000"},
      {"DECIMAL sum, product, quotient and remainder at DAL's scales",
       [] {
         std::vector<Item> items;
         // 5 at scale 1 is 0.5. The sum of scales 2 and 1 already fits the result's scale 2, so it
         // is a plain addition with nothing cut off.
         items.push_back(
             {kComputedTable, 1, arith(kAdd, cust(kBalance), decimal(5, decimal_type(4, 1)), decimal_type(9, 2))});
         // Two factors of scale 2 give a product of scale 4, one digit more than the result type
         // keeps. It is cut, not rounded: 1.25 * 1.25 = 1.5625 becomes 1.562.
         items.push_back({kComputedTable, 2, arith(kMultiply, cust(kBalance), cust(kBalance), decimal_type(15, 3))});
         // div() keeps only the whole part, so the dividend is first raised by the result's scale:
         // 12.50 becomes 1250, div by 3 gives 416, and times 0.01 that is 4.16.
         items.push_back({kComputedTable, 3, arith(kDivide, cust(kBalance), integer(3), decimal_type(10, 2))});
         items.push_back({kComputedTable, 4, arith(kRemainder, cust(kBalance), integer(3), decimal_type(8, 2))});
         // At scale 0 there is nothing to raise or lower, so 12.50 divided by 3 is just div() and
         // gives 4. The three literals of 3 are bound separately, as $2, $3 and $4.
         items.push_back({kComputedTable, 5, arith(kDivide, cust(kBalance), integer(3), decimal_type(10, 0))});
         return project(scan(kCustomersBase), std::move(items));
       },
       "SELECT (b0t0.\"balance\" + $1::numeric) AS c1, trunc((b0t0.\"balance\" * b0t0.\"balance\"), "
       "3) AS c2, (div(b0t0.\"balance\" * 100, $2::bigint) * 0.01) AS c3, mod(b0t0.\"balance\", "
       "$3::bigint) AS c4, div(b0t0.\"balance\", $4::bigint) AS c5 FROM \"customers\" AS b0t0 ORDER BY "
       "b0t0.\"dal$rowid\"",
       "text:0.5, integer:3, integer:3, integer:3"},
      {"integer and float quotient and remainder",
       [] {
         std::vector<Item> items;
         // Division of two integers already drops the fraction toward zero in PostgreSQL, 7 / 2
         // being 3 and -7 / 2 being -3, so no trunc is written.
         items.push_back({kComputedTable, 1, arith(kDivide, cust(kId), integer(2), kInteger)});
         // The remainder takes the sign of the dividend, so 7 % -2 is 1.
         items.push_back({kComputedTable, 2, arith(kRemainder, cust(kId), integer(-2), kInteger)});
         items.push_back({kComputedTable, 3, arith(kDivide, meter(kReading), integer(2), kFloat)});
         // A join of two tables without a sort gets no ORDER BY, unlike a query over one table,
         // which falls back to "dal$rowid".
         return project(join(scan(kCustomersBase), scan(kMetersBase)), std::move(items));
       },
       "SELECT (b0t0.\"id\" / $1::bigint) AS c1, (b0t0.\"id\" % $2::bigint) AS c2, (b0t1.\"reading\" "
       "/ $3::bigint) AS c3 FROM \"customers\" AS b0t0 CROSS JOIN \"meters\" AS b0t1",
       "integer:2, integer:-2, integer:2"},
      {"conversions with DAL's truncation",
       [] {
         std::vector<Item> items;
         // PostgreSQL rounds when it casts a numeric to an integer, which would turn 2.50 into 3;
         // trunc first makes it 2.
         items.push_back({kComputedTable, 1, converted(cust(kBalance), kInteger)});
         // This conversion rounds to the target's scale instead of cutting: 1.239 becomes 1.24.
         // The cast to numeric comes first because PostgreSQL's round() with a number of digits
         // takes only a numeric.
         items.push_back({kComputedTable, 2, converted(meter(kReading), decimal_type(8, 2))});
         // As with the exact column, the fraction is dropped before the cast, so 99.9 becomes 99
         // and not 100.
         items.push_back({kComputedTable, 3, converted(meter(kReading), kInteger)});
         items.push_back({kComputedTable, 4, converted(cust(kId), varchar_type(11))});
         items.push_back({kComputedTable, 5, converted(cust(kBalance), kFloat)});
         return project(join(scan(kCustomersBase), scan(kMetersBase)), std::move(items));
       },
       "SELECT CAST(trunc(b0t0.\"balance\") AS bigint) AS c1, round(CAST(b0t1.\"reading\" AS numeric), 2) "
       "AS c2, CAST(trunc(b0t1.\"reading\") AS bigint) AS c3, CAST(b0t0.\"id\" AS "
       "text) AS c4, CAST(b0t0.\"balance\" AS double precision) AS c5 FROM \"customers\" AS b0t0 "
       "CROSS JOIN \"meters\" AS b0t1",
       ""},
      {"a CHAR joined to a text keeps its blanks",
       [] { return customers_value(arith(kAdd, cust(kName), text("!", char_type(1)), char_type(13))); },
       "SELECT (rpad(b0t0.\"name\", 12) || rpad($1::text, 1)) AS c1 FROM \"customers\" AS b0t0 ORDER BY "
       "b0t0.\"dal$rowid\"",
       "text:!"},
      {"LIKE with DAL's and SQL's wildcards, the escape character escaped",
       [] { return customers_where(cmp(kDialectLike, cust(kName), text("R*_%?\\", char_type(12)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"name\" LIKE $1::text) "
       "ORDER BY b0t0.\"id\" NULLS FIRST",
       "text:R%_%_\\\\"},
      {"a VARCHAR literal's trailing zero bytes bound as the blanks they stand for",
       [] { return customers_where(cmp(kDialectEq, cust(kTown), text(std::string("Roma\0\0", 6), varchar_type(20)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (rtrim(b0t0.\"town\") = rtrim($1::text)) ORDER "
       "BY b0t0.\"id\" NULLS FIRST",
       "text:Roma  "},
      {"LIKE on a VARCHAR column, both without their trailing blanks",
       [] { return customers_where(cmp(kDialectLike, cust(kTown), text(std::string("?oma\0", 5), varchar_type(20)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (rtrim(b0t0.\"town\") LIKE $1::text) "
       "ORDER BY b0t0.\"id\" NULLS FIRST",
       "text:_oma"},
      {"LIKE on a VARCHAR column with a pattern that ends in \"*\", the column left bare",
       [] { return customers_where(cmp(kDialectLike, cust(kTown), text(std::string("Ro*\0", 4), varchar_type(20)))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"town\" LIKE $1::text) "
       "ORDER BY b0t0.\"id\" NULLS FIRST",
       "text:Ro%"},
      {"NOT LIKE a pattern of another column", [] { return customers_where(cmp(kNotLike, cust(kName), cust(kTown))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"name\" NOT LIKE "
       "replace(replace(replace(replace(replace(rtrim(b0t0.\"town\"), '%', '*'), '_', '?'), '\\', '\\\\'), "
       "'*', '%'), '?', '_')) ORDER BY b0t0.\"id\" NULLS FIRST",
       ""},
      {"ORDER BY with NULL first, ascending and descending",
       [] {
         std::vector<Item> items;
         items.push_back(cust_item(kId));
         items.push_back(cust_item(kTown));
         // NULL counts as the lowest value, so it comes first ascending and last descending.
         // PostgreSQL's own default is the reverse, which is why each key spells out its NULLS
         // clause. The key opened is not among the selected columns and is still sorted by.
         return sort(project(scan(kCustomersBase), std::move(items)),
                     {by(kCustomersBase, kTown, true), by(kCustomersBase, kOpened), by(kCustomersBase, kId)});
       },
       "SELECT b0t0.\"id\" AS c1, b0t0.\"town\" AS c2 FROM \"customers\" AS b0t0 ORDER BY "
       "rtrim(b0t0.\"town\") DESC NULLS LAST, b0t0.\"opened\" NULLS FIRST, b0t0.\"id\" NULLS FIRST",
       ""},
      {"an inner join", [] { return customers_join_meters(kDialectEq); },
       "SELECT b0t0.\"id\" AS c1, b0t1.\"serial\" AS c2 FROM \"customers\" AS b0t0 CROSS JOIN "
       "\"meters\" AS b0t1 WHERE (b0t0.\"id\" = b0t1.\"customer\")",
       ""},
      {"a left outer join", [] { return customers_join_meters(kLeftOuter); },
       "SELECT b0t0.\"id\" AS c1, b0t1.\"serial\" AS c2 FROM \"customers\" AS b0t0 LEFT JOIN "
       "\"meters\" AS b0t1 ON b0t0.\"id\" = b0t1.\"customer\"",
       ""},
      {"a right outer join", [] { return customers_join_meters(kRightOuter); },
       "SELECT b0t0.\"id\" AS c1, b0t1.\"serial\" AS c2 FROM \"customers\" AS b0t0 RIGHT JOIN "
       "\"meters\" AS b0t1 ON b0t0.\"id\" = b0t1.\"customer\"",
       ""},
      {"a full outer join", [] { return customers_join_meters(kFullOuter); },
       "SELECT b0t0.\"id\" AS c1, b0t1.\"serial\" AS c2 FROM \"customers\" AS b0t0 FULL JOIN "
       "\"meters\" AS b0t1 ON b0t0.\"id\" = b0t1.\"customer\"",
       ""},
      {"grouping with COUNT, SUM and an exact AVG",
       [] {
         std::vector<Aggregate> entries;
         entries.push_back({kCarryColumn, cust(kTown), 0});
         // With no value to count, the entry means rows and is written COUNT(*).
         entries.push_back({kCount, nullptr, 1});
         entries.push_back({kSum, cust(kBalance), 2});
         // The exact average is cut to the column's scale: 1.00 and 1.01 sum to 2.01, 201 div 2 is
         // 100, so the result is 1.00, where AVG would give 1.005. The divisor counts only
         // balances that are not NULL, as SUM does; with none of them the SUM is NULL and so is
         // the result.
         entries.push_back({kAvg, cust(kBalance), 3});
         // An integer column has no scale to keep, so its average is the plain AVG.
         entries.push_back({kAvg, cust(kId), 4});
         return aggregate(group(scan(kCustomersBase), {{kCustomersBase, kTown}}), std::move(entries), true);
       },
       "SELECT rtrim(b0t0.\"town\") AS c1, COUNT(*) AS c2, SUM(b0t0.\"balance\") AS c3, "
       "(div(SUM(b0t0.\"balance\") * 100, COUNT(b0t0.\"balance\")) * 0.01) AS c4, AVG(b0t0.\"id\") "
       "AS c5 FROM \"customers\" AS b0t0 GROUP BY rtrim(b0t0.\"town\")",
       ""},
      {"a correlated EXISTS",
       [] {
         std::vector<Value> v;
         // outer_column refers to the customers row of the surrounding query, so it is written
         // b0t0."id" beside the sub-query's own b1t0. That reference is what makes the sub-query
         // depend on each customer.
         v.push_back(subquery(
             meters_query(cmp(kDialectEq, column(0, kCustomer, kInteger), outer_column(0, kCustomersBase, kId, kInteger)),
                          kSerial),
             kInteger));
         return customers_where(op(kExists, std::move(v)));
       },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (EXISTS (SELECT b1t0.\"serial\" AS "
       "c1 FROM \"meters\" AS b1t0 WHERE (b1t0.\"customer\" = b0t0.\"id\"))) ORDER BY b0t0.\"id\" "
       "NULLS FIRST",
       ""},
      {"IN a sub-query and a value list",
       [] {
         // Both forms of IN use the same word, and the right operand decides: a sub-query is
         // written in place, while an array becomes a list with one parameter for each element.
         return customers_where(cmp(kAnd, cmp(kIn, cust(kId), subquery(meters_query(nullptr, kCustomer), kInteger)),
                                    cmp(kIn, cust(kId), int_array({1, 2, 3}))));
       },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"id\" IN (SELECT "
       "b1t0.\"customer\" AS c1 FROM \"meters\" AS b1t0)) AND (b0t0.\"id\" IN ($1::bigint, "
       "$2::bigint, $3::bigint)) ORDER BY b0t0.\"id\" NULLS FIRST",
       "integer:1, integer:2, integer:3"},
      {"greater than ALL of a sub-query of exact values",
       [] {
         // ALL is written as "no row for which the comparison is not true". A NULL fee makes the
         // comparison unknown, which IS NOT TRUE accepts, so the customer fails; a balance of 5.00
         // against fees 3.00 and NULL does not pass. Over no rows at all every customer passes.
         return customers_where(cmp(kGtAll, cust(kBalance), subquery(meters_query(nullptr, kFee), money_type(8, 2))));
       },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (NOT EXISTS (SELECT 1 FROM (SELECT "
       "b1t0.\"fee\" AS c1 FROM \"meters\" AS b1t0) AS q WHERE (b0t0.\"balance\" > q.c1) IS NOT "
       "TRUE)) ORDER BY b0t0.\"id\" NULLS FIRST",
       ""},
      {"a NULL literal keeps its type", [] { return customers_where(cmp(kDialectEq, cust(kOpened), null_of(kDate))); },
       "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"opened\" = $1::date) ORDER "
       "BY b0t0.\"id\" NULLS FIRST",
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranslatedQuery q;
    TranslationError e;
    // A refused case ends the test here, since there would be no SQL to compare; a wrong text is
    // only reported and the next case still runs.
    ASSERT_TRUE(select(c.plan(), &q, &e)) << e.reason;
    EXPECT_EQ(q.sql, c.sql);
    EXPECT_EQ(shown(q.parameters), c.parameters);
  }
}

TEST_F(PostgresqlTranslation, ChangesAreWrittenInPostgresqlSpelling) {
  std::string error;
  // customers.opened takes the date of the insert, customers.town the
  // inserting user.
  for (const auto& [column, kind] :
       {std::pair{kOpened, catalog::kDefaultNow}, std::pair{kTown, catalog::kDefaultUser}}) {
    catalog::DefaultDefinition d;
    // The column number keeps the two names apart.
    d.name = "d" + std::to_string(column);
    d.table_id = kDialectCustomersId;
    d.column = column;
    d.kind = kind;
    // Both defaults must exist before the first translation through cache, or the INSERT cases
    // could be written from a catalog reading without them.
    ASSERT_TRUE(catalog::create_default(db.get(), d, &error)) << error;
  }
  struct Case {
    const char* name;
    std::function<StatementRecord()> statement;
    const char* sql;
    const char* parameters;
  };
  const Case cases[] = {
      {"UPDATE with an exact value and a condition",
       [this] {
         UpdateStatement u;
         u.table = table(kMetersId);
         // The SET values are written before the condition, so the fee is $1 and the serial $2, in
         // the order they are bound.
         u.where = target_where(kMetersId, cmp(kDialectEq, column(0, kSerial, kInteger), integer(10)));
         u.sets.push_back({kFee, decimal(550, money_type(8, 2))});
         return StatementRecord(std::move(u));
       },
       "UPDATE \"meters\" AS b0t0 SET \"fee\" = $1::numeric WHERE ((b0t0.\"serial\" = $2::bigint))",
       "text:5.50, integer:10"},
      {"DELETE under a condition on a float",
       [this] {
         DeleteStatement d;
         d.table = table(kMetersId);
         d.where = target_where(kMetersId, cmp(kGt, column(0, kReading, kFloat), real(99.5)));
         return StatementRecord(std::move(d));
       },
       "DELETE FROM \"meters\" AS b0t0 WHERE ((b0t0.\"reading\" > $1::double precision))", "real:99.500000"},
      {"DELETE of every row",
       [this] {
         DeleteStatement d;
         d.table = table(kMetersId);
         // No condition is set, and the record says outright that every row is meant.
         d.all_rows = 1;
         return StatementRecord(std::move(d));
       },
       "DELETE FROM \"meters\" AS b0t0", ""},
      {"a one-row INSERT with an exact value", [this] { return StatementRecord(meter_row(500, -1234)); },
       "INSERT INTO \"meters\" (\"serial\", \"fee\") VALUES ($1::bigint, $2::numeric) RETURNING \"dal$rowid\"",
       "integer:500, text:-12.34"},
      {"a one-row INSERT whose other columns take their defaults",
       [this] {
         InsertRowStatement r;
         r.table = table(kDialectCustomersId);
         std::vector<ColumnDescriptor> columns(5);
         for (std::uint16_t i = 0; i < 5; ++i) columns[i].type = customers_type(static_cast<std::uint16_t>(i + 1));
         r.stored_length = static_cast<std::uint16_t>(compute_row_layout(5, columns.data()));
         // Four of the five columns stay "not given". Of these opened and town have defaults and
         // are named in the INSERT; the other two have none and are left out of it.
         r.row.assign(r.stored_length, 3);
         const std::int32_t id = 7;
         r.row[columns[0].null_offset] = 0;
         std::memcpy(r.row.data() + columns[0].data_offset, &id, sizeof id);
         return StatementRecord(std::move(r));
       },
       "INSERT INTO \"customers\" (\"id\", \"opened\", \"town\") VALUES ($1::bigint, CURRENT_DATE, "
       "$2::text) RETURNING \"dal$rowid\"",
       "integer:7, text:op1"},
      {"INSERT ... SELECT with the defaults after the query's columns",
       [] {
         InsertQueryStatement q;
         // Written out because this lambda does not capture the fixture, whose table() is a
         // member.
         q.table = {kDialectDatabase, wire::make_object_key(wire::OK_TABLE, kDialectCustomersId)};
         q.query = meters_query(cmp(kGt, column(0, kReading, kFloat), integer(100)), kSerial);
         // Pairs the query's only output column, c1, with id. The defaulted columns follow it, and
         // the user's name is numbered after the query's own parameters: $2 stands in the text
         // before $1, yet the values are bound as 100 and then op1.
         q.target_columns = {kId};
         return StatementRecord(std::move(q));
       },
       "INSERT INTO \"customers\" (\"id\", \"opened\", \"town\") SELECT inserted_rows.c1, "
       "CURRENT_DATE, $2::text FROM (SELECT b0t0.\"serial\" AS c1 FROM \"meters\" AS b0t0 WHERE "
       "(b0t0.\"reading\" > $1::bigint) ORDER BY b0t0.\"dal$rowid\") AS inserted_rows RETURNING "
       "\"dal$rowid\"",
       "integer:100, text:op1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranslatedChange change;
    TranslationError e;
    // "op1" is the inserting user, which the default on town binds as a text parameter; the date
    // default needs none, being written as CURRENT_DATE.
    ASSERT_TRUE(translate_change(db.get(), cache, kDialectDatabase, c.statement(), "op1", &change, &e, postgresql_dialect()))
        << e.reason;
    EXPECT_EQ(change.sql, c.sql);
    EXPECT_EQ(shown(change.parameters), c.parameters);
  }

  // RETURNING reads the inserted row back by the row identifier column.
  InsertRowStatement insert = meter_row(501, 100);
  // The columns to read back, in the order in which the SELECT lists them.
  insert.returning = {kSerial, kFee};
  ReturningRead read;
  TranslationError e;
  // A second statement, separate from the INSERT: its one parameter is the row identifier that the
  // INSERT's own RETURNING clause yields.
  ASSERT_TRUE(translate_returning(db.get(), cache, kDialectDatabase, insert, &read, &e, postgresql_dialect())) << e.reason;
  EXPECT_EQ(read.sql, "SELECT \"serial\", \"fee\" FROM \"meters\" WHERE \"dal$rowid\" = $1::bigint");
}

TEST_F(PostgresqlTranslation, SqlTheBackendKeepsCarriesTypedLiterals) {
  // A view's query: every literal written inline with its type.
  const auto view = holder(customers_where(cmp(kAnd, cmp(kGt, cust(kBalance), decimal(-5, decimal_type(8, 2))),
                                               cmp(kDialectEq, cust(kName), text("O'Neil", char_type(12))))),
                           {kDialectCustomersId}, kDialectDatabase);
  TranslatedQuery q;
  TranslationError e;
  // SQL kept in the database has no one to bind its parameters later, so the literals are written
  // into the text: -5 at scale 2 as '-0.05', and the quote in O'Neil doubled.
  ASSERT_TRUE(translate_stored_query(db.get(), cache, kDialectDatabase, *view, &q, &e, postgresql_dialect())) << e.reason;
  EXPECT_EQ(q.sql,
            "SELECT b0t0.\"id\" AS c1 FROM \"customers\" AS b0t0 WHERE (b0t0.\"balance\" > "
            "CAST('-0.05' AS numeric)) AND "
            "(b0t0.\"name\" = CAST('O''Neil' AS text)) ORDER BY b0t0.\"id\" NULLS FIRST");
  EXPECT_TRUE(q.parameters.empty());

  // A rule's condition over the trigger's NEW row.
  std::string sql;
  // The condition is translated as for a query, against b0t0. To make that alias exist in a
  // trigger, the NEW row is wrapped in a derived table of that name holding the column the
  // condition uses.
  ASSERT_TRUE(translate_row_condition(db.get(), cache, kDialectDatabase, wire::make_object_key(wire::OK_TABLE, kDialectCustomersId),
                                      *cmp(kDialectEq, cust(kOpened), date(2020, 1, 31)), &sql, &e, postgresql_dialect()))
      << e.reason;
  EXPECT_EQ(sql,
            "(SELECT (b0t0.\"opened\" = CAST('2020-01-31' AS date)) FROM (SELECT NEW.\"opened\" AS \"opened\") "
            "AS b0t0)");

  // The length is given with the bytes, and each byte becomes two lower-case hex digits, so 0xAB
  // is written ab.
  EXPECT_EQ(sql_literal(BoundValue{BoundValue::Kind::blob, 0, 0, std::string("\x01\xAB", 2)}, postgresql_dialect()),
            "decode('01ab', 'hex')");
}

// A date's number is DAL's day number on both backends, not the cast of
// whatever form the backend keeps the date in.
TEST_F(PostgresqlTranslation, ADateConvertedToANumberIsItsDayNumber) {
  for (const SqlDialect* dialect : {&postgresql_dialect(), &sqlite_dialect()}) {
    SCOPED_TRACE(dialect->backend_name());
    TranslatedQuery q;
    TranslationError e;
    ASSERT_TRUE(select(customers_value(converted(cust(kOpened), kFloat)), &q, &e, *dialect)) << e.reason;
    // Only the absence of a direct cast of the column is checked for both dialects; the spelling
    // that takes its place differs between them and is checked below for PostgreSQL.
    EXPECT_EQ(q.sql.find("CAST(b0t0.\"opened\" AS"), std::string::npos) << q.sql;
  }
  TranslatedQuery q;
  TranslationError e;
  ASSERT_TRUE(select(customers_value(converted(cust(kOpened), kFloat)), &q, &e)) << e.reason;
  // Subtracting two dates gives a whole number of days in PostgreSQL. The added 1 makes 0001-01-01
  // day 1 and 0001-01-02 day 2.
  EXPECT_NE(q.sql.find("(b0t0.\"opened\" - DATE '0001-01-01' + 1)"), std::string::npos) << q.sql;
}

// DAL has no remainder of floats: both backends refuse it with DAL's error.
TEST_F(PostgresqlTranslation, TheRemainderOfFloatsIsDalsIllegalType) {
  for (const SqlDialect* dialect : {&postgresql_dialect(), &sqlite_dialect()}) {
    SCOPED_TRACE(dialect->backend_name());
    TranslatedQuery q;
    TranslationError e;
    // Both operands and the result are floats here; the integer and DECIMAL remainders among the
    // query cases are translated.
    EXPECT_FALSE(select(customers_value(arith(kRemainder, real(7.5), real(2), kFloat)), &q, &e, *dialect));
    EXPECT_EQ(e.code, err::kIllegalTypeInCalculation) << e.reason;
  }
}

// Needs no fixture, since the conversion works from the value, its type and the dialect alone,
// without a catalog.
TEST(PostgresqlValues, ExactValuesAreBoundByTheirTrueValue) {
  struct Case {
    // The value times ten to the power of the type's scale: 1250 at scale 2 is 12.50.
    std::int64_t count;
    TypeWord type;
    const char* text;
  };
  // The cases cover where the point is hard to place: -5 needs zeros put in after the sign, zero
  // keeps its two decimals, and scale 0 has no point. INT64_MIN has no positive counterpart in 64
  // bits, so its sign cannot simply be taken off by negating it.
  const Case cases[] = {
      {1250, decimal_type(8, 2), "12.50"},
      {-5, decimal_type(8, 2), "-0.05"},
      {0, money_type(8, 2), "0.00"},
      {42, decimal_type(8, 0), "42"},
      {INT64_MIN, make_type_word(DAL_DECIMAL, 19, 18), "-9.223372036854775808"},
  };
  // The value in the dialect's form, as a copy.
  const auto in_form = [](BoundValue v, TypeWord type, const SqlDialect& dialect) {
    // Changes its argument in place. Since the lambda takes the value by copy, the same count can
    // be converted for both dialects below.
    to_dialect_form(v, type, dialect);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const BoundValue count{BoundValue::Kind::integer, c.count, 0, {}};
    const BoundValue v = in_form(count, c.type, postgresql_dialect());
    // The kind changes from integer to text, matching the $n::numeric parameters in the SQL: the
    // decimal digits arrive as written, without passing through a float.
    EXPECT_EQ(v.kind, BoundValue::Kind::text);
    EXPECT_EQ(v.bytes, c.text);
    // SQLite keeps the count itself.
    EXPECT_EQ(in_form(count, c.type, sqlite_dialect()).integer, c.count);
  }
  // Integers are no exact values to convert.
  EXPECT_EQ(in_form(BoundValue{BoundValue::Kind::integer, 7, 0, {}}, kInteger, postgresql_dialect()).integer, 7);
}

}  // namespace
}  // namespace dataserver::query::postgresql_dialect_test
