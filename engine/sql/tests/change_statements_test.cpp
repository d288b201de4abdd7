// The UPDATE, DELETE and INSERT compilers: the records they fill, the
// row they lay out, the conversions of INSERT ... SELECT, and the
// statements they refuse.
#include "engine/sql/change_statements.h"

#include <cstring>
#include <iterator>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/sql/tests/sql_test_support.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/row_layout.h"

namespace brenvox::sql {
namespace {

// The shared catalog and a table whose row is too long to send plain.
class ChangeCatalog : public TestCatalog {
 public:
  // The name "w" is answered here whatever database and owner are asked for; other names go to the
  // shared catalog, so tests can mix t, u and w.
  bool find_table(const std::string& database, const std::string& owner, const std::string& name,
                  CatalogTable& out) override {
    if (name != "w") return TestCatalog::find_table(database, owner, name, out);
    // Column body may hold 600 bytes, which makes the stored row long even when the text put into
    // it is short.
    out = {"w", 0x3003, 7, {{"id", 1, type_word_of(SC_SIGNED, 4), 0}, {"body", 2, type_word_of(SC_VARCHAR, 600), 0}},
           {1}, {}};
    return true;
  }
};

// Answers that no cursor exists, whatever the name, so the UPDATE and DELETE compilers under test
// never find a cursor to take their row from.
CursorState* no_cursor(const char*) { return nullptr; }

// Each helper compiles one token list with a reader and a compiler of its own, so nothing but the
// catalog carries over from one statement to the next. A helper answers false when the statement
// is refused, and the error code is then found in g_raised. Tests read the filled statement
// afterwards and use layout() to find a column's bytes in a row.
class ChangeStatementTest : public SqlCompileTest {
 protected:
  bool update(const std::vector<Token>& tokens, UpdateStatement& out) {
    auto reader = reader_for(tokens);
    SqlCompiler c{*reader, &catalog_};
    return compile_update_statement(c, no_cursor, out);
  }
  bool remove(const std::vector<Token>& tokens, DeleteStatement& out) {
    auto reader = reader_for(tokens);
    SqlCompiler c{*reader, &catalog_};
    return compile_delete_statement(c, no_cursor, out);
  }
  // The result is a variant: INSERT ... VALUES fills an InsertRowStatement and INSERT ... SELECT
  // an InsertQueryStatement, so the tests take it apart with std::get_if or std::get.
  bool insert(const std::vector<Token>& tokens, StatementRecord& out) {
    auto reader = reader_for(tokens);
    SqlCompiler c{*reader, &catalog_};
    return compile_insert_statement(c, out);
  }
  // The layout of a catalog table's stored row.
  std::vector<ColumnDescriptor> layout(const char* name, std::uint32_t* row_size) {
    CatalogTable table;
    // This is an EXPECT because ASSERT_TRUE leaves with a plain return, which a function that
    // returns a value cannot do.
    EXPECT_TRUE(catalog_.find_table("", "", name, table));
    // Only the types are set here. compute_row_layout works from them, and the tests then read
    // each column's null_offset and data_offset from the same descriptors.
    std::vector<ColumnDescriptor> columns(table.columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i].type = table.columns[i].type;
    *row_size = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
    return columns;
  }
  ChangeCatalog catalog_;
};

// Compiles UPDATE t SET b = NULL, a = a + 1 WHERE a > 3. The columns are set in the reverse of
// their table order to show that the entries keep the order of the SET list, each with its column
// number: 2 for b, then 1 for a.
TEST_F(ChangeStatementTest, UpdateFillsSetEntriesAndRestriction) {
  UpdateStatement u;
  ASSERT_TRUE(update({k(tok::kUpdate), n("t"), k(tok::kSet), n("b"), k(tok::kAssign), k(tok::kNull), k(tok::kComma),
                      n("a"), k(tok::kAssign), n("a"), k(tok::kPlus), i(1), k(tok::kWhere), n("a"), k(tok::kGreater),
                      i(3)},
                     u));
  EXPECT_EQ(u.table.database, 7u);
  EXPECT_EQ(u.table.table, 0x1003u);
  ASSERT_EQ(u.sets.size(), 2u);
  EXPECT_EQ(u.sets[0].column, 2);
  EXPECT_EQ(u.sets[0].value->kind, ValueKind::literal);
  EXPECT_TRUE(u.sets[0].value->is_null);
  // The keyword NULL carries no type of its own, so the literal must have taken the type of the
  // column it is assigned to.
  EXPECT_EQ(u.sets[0].value->type, type_word_of(SC_VARCHAR, 12));
  EXPECT_EQ(u.sets[1].column, 1);
  EXPECT_EQ(u.sets[1].value->kind, ValueKind::op);
  EXPECT_EQ(u.all_rows, 0);
  // The WHERE is held as a small query of its own, a restriction over a scan of the changed table,
  // with that table as the one entry in its table list.
  ASSERT_TRUE(u.where && u.where->plan);
  EXPECT_EQ(u.where->plan->operation, PlanOperation::restriction);
  ASSERT_TRUE(u.where->plan->child);
  EXPECT_EQ(u.where->plan->child->operation, PlanOperation::table_scan);
  ASSERT_EQ(u.where->tables.size(), 1u);
  EXPECT_EQ(u.where->tables[0].table, 0x1003u);
}

// Compiles DELETE FROM u. The missing WHERE shows in two places that must agree: all_rows is 1 and
// the where pointer is empty.
TEST_F(ChangeStatementTest, DeleteWithoutWhereSetsAllRows) {
  DeleteStatement d;
  ASSERT_TRUE(remove({k(tok::kDelete), k(tok::kFrom), n("u")}, d));
  EXPECT_EQ(d.all_rows, 1);
  EXPECT_FALSE(d.where);
  EXPECT_EQ(d.table.table, 0x2003u);
}

TEST_F(ChangeStatementTest, RefusedStatements) {
  struct Case {
    const char* what;
    std::vector<Token> tokens;
    ErrorCode code;
  };
  // Each case breaks one rule. Table t has two columns, so VALUES (1) is one short and VALUES (1,
  // 'x', 3) one too many, both with the same code, while SELECT a FROM u is a query of one column
  // for the same two. DELETE t and INSERT t also leave out FROM and INTO, so the refusal must come
  // from the later part of the statement.
  const std::vector<Case> cases = {
      {"a column set twice",
       {k(tok::kUpdate), n("t"), k(tok::kSet), n("a"), k(tok::kAssign), i(1), k(tok::kComma), n("a"), k(tok::kAssign),
        i(2)},
       -12265},
      {"a WHERE without a column",
       {k(tok::kUpdate), n("t"), k(tok::kSet), n("a"), k(tok::kAssign), i(1), k(tok::kWhere), i(1), k(tok::kAssign),
        i(1)},
       -12263},
      {"a WHERE that is no condition",
       {k(tok::kDelete), n("t"), k(tok::kWhere), n("a"), k(tok::kPlus), i(1)}, err::kBooleanRequired},
      {"an unknown SET column",
       {k(tok::kUpdate), n("t"), k(tok::kSet), n("z"), k(tok::kAssign), i(1)}, err::kUnknownColumn},
      {"too few values",
       {k(tok::kInsert), k(tok::kInto), n("t"), k(tok::kValues), k(tok::kLParen), i(1), k(tok::kRParen)}, -117},
      {"too many values",
       {k(tok::kInsert), n("t"), k(tok::kValues), k(tok::kLParen), i(1), k(tok::kComma), s("x"), k(tok::kComma), i(3),
        k(tok::kRParen)},
       -117},
      {"a query of another width",
       {k(tok::kInsert), n("t"), k(tok::kSelect), n("a"), k(tok::kFrom), n("u")}, -12262},
  };
  for (const Case& c : cases) {
    // The code of the case before would otherwise still stand here. The two value count cases
    // follow each other with the same code, -117, so the second would pass even if it raised
    // nothing.
    g_raised = 0;
    bool ok = true;
    // The first token picks the compiler; whatever is neither UPDATE nor DELETE is taken as an
    // INSERT.
    if (c.tokens[0].kind == tok::kUpdate) {
      UpdateStatement u;
      ok = update(c.tokens, u);
    } else if (c.tokens[0].kind == tok::kDelete) {
      DeleteStatement d;
      ok = remove(c.tokens, d);
    } else {
      StatementRecord r;
      ok = insert(c.tokens, r);
    }
    // EXPECT lets the remaining cases run after a failure, and the case's text says which one
    // failed.
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(g_raised, c.code) << c.what;
  }
}

// Compiles INSERT t (a) VALUES (42), then INSERT t VALUES (NULL, 'x'). Between them they show the
// three states of a column's indicator byte: 0 for a value, kNotGiven for a column the statement
// leaves out, and kNullIndicator for an explicit NULL. A column left out must stay distinct from
// one set to NULL.
TEST_F(ChangeStatementTest, InsertRowLeavesColumnsNotGivenToTheServer) {
  StatementRecord r;
  ASSERT_TRUE(insert({k(tok::kInsert), n("t"), k(tok::kLParen), n("a"), k(tok::kRParen), k(tok::kValues),
                      k(tok::kLParen), i(42), k(tok::kRParen)},
                     r));
  const auto* row = std::get_if<InsertRowStatement>(&r);
  ASSERT_TRUE(row);
  std::uint32_t row_size = 0;
  const std::vector<ColumnDescriptor> columns = layout("t", &row_size);
  // A row sent plain has its full layout size as stored length; an encoded row is shorter, as the
  // long row test shows.
  EXPECT_EQ(row->encoded, 0);
  EXPECT_EQ(row->stored_length, row_size);
  // The row area is exactly what the packer copies.
  EXPECT_EQ(row->row.size(), wire::packed::insert_row_record_bytes(row_size + wire::packed::kStoredRowExtra) -
                                 wire::packed::kInsertRow);
  EXPECT_EQ(row->row[columns[0].null_offset], 0);
  std::int32_t a = 0;
  // The value is copied out because a byte buffer promises no alignment for reading an integer in
  // place.
  std::memcpy(&a, row->row.data() + columns[0].data_offset, sizeof a);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(row->row[columns[1].null_offset], kNotGiven);

  ASSERT_TRUE(insert({k(tok::kInsert), n("t"), k(tok::kValues), k(tok::kLParen), k(tok::kNull), k(tok::kComma),
                      s("x"), k(tok::kRParen)},
                     r));
  // The second compile has written r again, so the earlier pointer into it must not be used and is
  // fetched anew.
  row = std::get_if<InsertRowStatement>(&r);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->row[columns[0].null_offset], kNullIndicator);
  EXPECT_EQ(row->row[columns[1].null_offset], 0);
}

// Compiles INSERT w VALUES (7, 'body'), where the text fills 4 of the 600 bytes the column may
// hold. The test decodes the row again and looks into the result, so it does not depend on the
// form of the encoded bytes.
TEST_F(ChangeStatementTest, LongRowTravelsEncodedAndDecodesWhole) {
  StatementRecord r;
  ASSERT_TRUE(insert({k(tok::kInsert), n("w"), k(tok::kValues), k(tok::kLParen), i(7), k(tok::kComma), s("body"),
                      k(tok::kRParen)},
                     r));
  const auto* row = std::get_if<InsertRowStatement>(&r);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->encoded, 1);
  std::uint32_t row_size = 0;
  const std::vector<ColumnDescriptor> columns = layout("w", &row_size);
  // Encoding has to make this row shorter. It is an ASSERT because the decoding below relies on
  // stored_length being the encoded length.
  ASSERT_LT(row->stored_length, row_size);
  std::vector<std::uint8_t> decoded(row_size);
  // Goes in as the room in the output buffer and comes back as the number of bytes decoded. It has
  // 16 bits, so the row size must fit in them.
  auto produced = static_cast<std::uint16_t>(row_size);
  ASSERT_EQ(wire::record_decode(row->row.data(), row->stored_length, decoded.data(), &produced),
            err::kOk);
  EXPECT_EQ(produced, row_size);
  // A VARCHAR is stored as a two-byte length followed by its text, which is why the comparison
  // below starts 2 bytes after the column's offset.
  std::uint16_t length = 0;
  std::memcpy(&length, decoded.data() + columns[1].data_offset, sizeof length);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::memcmp(decoded.data() + columns[1].data_offset + 2, "body", 4), 0);
}

// The shape kept from one run, filled with another run's values, gives
// what compiling that run afresh gives.
TEST_F(ChangeStatementTest, InsertFromShapeMatchesAFreshCompile) {
  using Statement = std::vector<Token> (*)(int run);
  // Each case is a function of the run, so both runs give the same statement with other operands.
  // Run 1 makes the shape, and run 2 is compiled afresh and also filled from that shape.
  const Statement cases[] = {
      [](int run) {  // a column list: the other column not given
        // The value is 41 in run 1 and 42 in run 2.
        return std::vector<Token>{k(tok::kInsert), n("t"), k(tok::kLParen), n("a"), k(tok::kRParen), k(tok::kValues),
                                  k(tok::kLParen), i(40 + run), k(tok::kRParen)};
      },
      [](int run) {  // the NULL keyword beside a value converted to the column's type
        // The integers 1000 and 2000 go into the VARCHAR column b, so filling must repeat the
        // conversion and not just copy the operand's bytes.
        return std::vector<Token>{k(tok::kInsert), n("t"), k(tok::kValues), k(tok::kLParen), k(tok::kNull),
                                  k(tok::kComma), i(run * 1000), k(tok::kRParen)};
      },
      [](int run) {  // an operand that is NULL in one run only
        // Run 1 has a NULL operand for a and run 2 the value 2, so the indicator seen when the
        // shape was made must not be kept. The text also grows from one character to two.
        return std::vector<Token>{k(tok::kInsert), n("t"), k(tok::kValues), k(tok::kLParen),
                                  run == 1 ? null_int() : i(run), k(tok::kComma), s(run == 1 ? "x" : "yy"),
                                  k(tok::kRParen), k(tok::kReturning), k(tok::kLParen), n("b"), k(tok::kRParen)};
      },
      [](int run) {  // a long row, encoded to another length in each run
        // Five characters in run 1 and 500 in run 2, so the filled row has to be encoded again
        // with a stored length of its own.
        return std::vector<Token>{k(tok::kInsert), n("w"), k(tok::kValues), k(tok::kLParen), i(run), k(tok::kComma),
                                  s(run == 1 ? "short" : std::string(500, 'z').c_str()), k(tok::kRParen)};
      },
  };
  for (std::size_t n_case = 0; n_case < std::size(cases); ++n_case) {
    SCOPED_TRACE(n_case);
    InsertShape shape;
    StatementRecord first, fresh, filled;
    {
      // The block ends the life of this reader and compiler, so the shape has to remain usable
      // without them.
      auto reader = reader_for(cases[n_case](1));
      SqlCompiler c{*reader, &catalog_};
      ASSERT_TRUE(compile_insert_statement(c, first, &shape));
      // The shape must count exactly the operands that the compile took from the reader.
      EXPECT_EQ(shape.operand_count, reader->operand_index());
    }
    {
      auto reader = reader_for(cases[n_case](2));
      SqlCompiler c{*reader, &catalog_};
      ASSERT_TRUE(compile_insert_statement(c, fresh));
    }
    auto reader = reader_for(cases[n_case](2));
    SqlCompiler c{*reader, &catalog_};
    ASSERT_TRUE(insert_from_shape(c, shape, filled));
    // Filling must move the reader past the same number of operands as a full compile does, and
    // the next check wants the compiler's change target set as well.
    EXPECT_EQ(reader->operand_index(), shape.operand_count);
    EXPECT_EQ(c.change_target->name, shape.table->name);
    // std::get throws when the variant holds another alternative, so a statement of the wrong kind
    // also fails the test.
    const auto& expected = std::get<InsertRowStatement>(fresh);
    const auto& got = std::get<InsertRowStatement>(filled);
    EXPECT_EQ(got.table.table, expected.table.table);
    EXPECT_EQ(got.encoded, expected.encoded);
    EXPECT_EQ(got.stored_length, expected.stored_length);
    EXPECT_EQ(got.returning, expected.returning);
    EXPECT_EQ(got.row, expected.row);
    // The row must differ from that of run 1. Without this check, a case whose two runs gave equal
    // rows would pass even if filling returned the kept bytes unchanged.
    EXPECT_NE(got.row, std::get<InsertRowStatement>(first).row);
  }
}

// Compiles INSERT t (b, a) SELECT a, c FROM u. The target columns follow the written list, so they
// are 2 and then 1, and each selected column is matched to its target by position.
TEST_F(ChangeStatementTest, InsertQueryConvertsToTargetTypesInNewSlots) {
  StatementRecord r;
  ASSERT_TRUE(insert({k(tok::kInsert), n("t"), k(tok::kLParen), n("b"), k(tok::kComma), n("a"), k(tok::kRParen),
                      k(tok::kSelect), n("a"), k(tok::kComma), n("c"), k(tok::kFrom), n("u")},
                     r));
  auto* q = std::get_if<InsertQueryStatement>(&r);
  ASSERT_TRUE(q && q->query);
  EXPECT_EQ(q->target_columns, (std::vector<std::uint16_t>{2, 1}));
  const ResultDescription& result = *q->query->result;
  ExprNode* projection = q->query->plan.get();
  ASSERT_EQ(projection->operation, PlanOperation::projection);
  // u.a (integer) into t.b (varchar): converted in a slot of its own.
  EXPECT_EQ(result.columns[0].type, type_word_of(SC_VARCHAR, 12));
  EXPECT_EQ(projection->projections[0].table, kComputedTable);
  EXPECT_EQ(projection->projections[0].value->kind, ValueKind::conversion);
  // The result's source and the projection entry must name the same computed slot; otherwise the
  // result would be read from a place where the converted value was not put.
  EXPECT_EQ(result.sources[0].table, kComputedTable);
  EXPECT_EQ(result.sources[0].column, projection->projections[0].column);
  // u.c (integer) into t.a (integer): as selected.
  EXPECT_EQ(projection->projections[1].value->kind, ValueKind::column);
}

}  // namespace
}  // namespace brenvox::sql
