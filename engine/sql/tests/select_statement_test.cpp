// The SELECT statement's clauses and the answers the client gives itself:
// the one row of a table-less select, no rows for a constant-false
// condition, and a request for anything that reads tables.
#include "engine/sql/select_statement.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/sql/statement_parameters.h"
#include "engine/sql/tests/sql_test_support.h"
#include "engine/wire/row_block.h"

namespace brenvox::sql {
namespace {

// Both the reader and the compiler are locals of compile_select and are gone when it returns, so
// what a test checks in the CompiledSelect has to stand without them. The operand values last
// longer: reader_for puts them in made_, which TearDown frees.
class SelectStatementTest : public SqlCompileTest {
 protected:
  bool compile_select(const std::vector<Token>& tokens, CompiledSelect& out) {
    auto reader = reader_for(tokens);
    SqlCompiler c{*reader, &catalog_};
    return compile_select_statement(c, out);
  }
};

// The tail of each case is appended to "select 1", so whatever differs between cases comes from
// the INTO and FOR clauses. INTO alone changes the cursor name and FOR alone the mode; the fourth
// case has both, with INTO first.
TEST_F(SelectStatementTest, IntoAndForChooseCursorAndMode) {
  struct Case {
    std::vector<Token> tail;
    const char* cursor;
    CursorMode mode;
  };
  // FOR EXTRACT and FOR SHARED both come out as kScrolling, while FOR READONLY gives the same mode
  // as no FOR clause at all.
  const std::vector<Case> cases = {
      {{}, "", kForwardOnly},
      {{k(tok::kInto), n("c")}, "c", kForwardOnly},
      {{k(tok::kFor), k(tok::kExtract)}, "", kScrolling},
      {{k(tok::kInto), n("c"), k(tok::kFor), k(tok::kShared)}, "c", kScrolling},
      {{k(tok::kFor), k(tok::kReadonly)}, "", kForwardOnly},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens = {k(tok::kSelect), i(1)};
    tokens.insert(tokens.end(), c.tail.begin(), c.tail.end());
    // A fresh result for each case, so that the name "c" from one case cannot stand in for a
    // missing default in the next.
    CompiledSelect select;
    ASSERT_TRUE(compile_select(tokens, select));
    EXPECT_EQ(select.cursor_name, c.cursor);
    EXPECT_EQ(select.mode, c.mode);
  }
}

// Compiles select 1 + 2, "ab" and decodes the client's own answer with the reader for row blocks,
// so the local row must have the same form as a row that comes over the wire.
TEST_F(SelectStatementTest, TableLessSelectIsOneLocalRow) {
  CompiledSelect select;
  ASSERT_TRUE(compile_select({k(tok::kSelect), i(1), k(tok::kPlus), i(2), k(tok::kComma), s("ab")}, select));
  std::vector<std::uint8_t> block;
  ASSERT_EQ(answer_locally(*select.record.query, block), LocalAnswer::one_row);
  wire::RowBlockView view;
  // Read in the host's byte order, which is why the integer below can be copied out without
  // swapping.
  ASSERT_EQ(wire::row_block_read(block, wire::host_order(), view), err::kOk);
  EXPECT_TRUE(view.header.last);
  ASSERT_EQ(view.rows.size(), 1u);
  const ResultDescription& d = *select.record.query->result;
  const std::uint8_t* row = view.rows[0].data();
  // Copied bytewise, because a column's offset in the row need not be aligned for a 32-bit
  // integer.
  std::int32_t three = 0;
  std::memcpy(&three, row + d.columns[0].data_offset, sizeof three);
  EXPECT_EQ(three, 3);
  EXPECT_EQ(row[d.columns[0].null_offset], 0);
  // A VARCHAR value starts with its length in two bytes and the text follows. For "ab" the length
  // reads 2 and the letters stand at offset 2 of the value, where the next check looks.
  EXPECT_EQ(counted_length(row + d.columns[1].data_offset), 2);
  EXPECT_EQ(std::memcmp(row + d.columns[1].data_offset + 2, "ab", 2), 0);
}

// The equals sign arrives here as kAssign and still has to compile as a comparison: 1 = 2 is
// false, 2 = 2 is true.
TEST_F(SelectStatementTest, ConstantConditionsAreAnsweredWithoutARequest) {
  struct Case {
    const char* what;
    std::vector<Token> tokens;
    LocalAnswer answer;
  };
  // A false condition gives no_rows even over a table, since no row could pass it. A true one
  // saves the request only without a table; over t the rows still have to be fetched, so the
  // answer is send.
  const std::vector<Case> cases = {
      {"false without tables", {k(tok::kSelect), i(1), k(tok::kWhere), i(1), k(tok::kAssign), i(2)}, LocalAnswer::no_rows},
      {"true without tables", {k(tok::kSelect), i(1), k(tok::kWhere), i(2), k(tok::kAssign), i(2)}, LocalAnswer::one_row},
      {"false over a table", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), i(1), k(tok::kAssign), i(2)},
       LocalAnswer::no_rows},
      {"true over a table", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), i(1), k(tok::kAssign), i(1)},
       LocalAnswer::send},
      {"a table", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t")}, LocalAnswer::send},
  };
  for (const Case& c : cases) {
    CompiledSelect select;
    ASSERT_TRUE(compile_select(c.tokens, select)) << c.what << " " << g_raised;
    std::vector<std::uint8_t> block;
    EXPECT_EQ(answer_locally(*select.record.query, block), c.answer) << c.what;
  }
}

// The statement asks only for b, but t has column a as its primary key, so the compiler adds a
// behind the visible columns and counts it as hidden: two columns, one of them hidden.
TEST_F(SelectStatementTest, ForUpdateSelectsThePrimaryKeyHidden) {
  // select b from t for update of b
  CompiledSelect select;
  ASSERT_TRUE(compile_select({k(tok::kSelect), n("b"), k(tok::kFrom), n("t"), k(tok::kFor), k(tok::kUpdate), k(tok::kOf),
                              n("b")},
                             select))
      << g_raised;
  ASSERT_TRUE(select.update_list);
  EXPECT_EQ(select.record.for_update, 1);
  const ResultDescription& d = *select.record.query->result;
  EXPECT_EQ(d.columns.size(), 2u);
  EXPECT_EQ(d.hidden, 1);
  EXPECT_EQ(std::string(d.columns[1].name), "a");
  // The entries follow the order of the result but hold catalog positions: b is column 2 of t and
  // the added a is column 1, hence {2, 1}. Only b, named after OF, is updatable.
  EXPECT_EQ(select.update_list->columns, (std::vector<std::uint16_t>{2, 1}));
  EXPECT_EQ(select.update_list->key, (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(select.update_list->updatable, (std::vector<std::uint16_t>{2}));
  EXPECT_EQ(select.update_list->table, 0x1003u);
}

// FOR UPDATE is appended to each statement, which without it would be an ordinary select. The
// compile must fail and raise the code that names the reason.
TEST_F(SelectStatementTest, ForUpdateRefusals) {
  const std::vector<Token> update = {k(tok::kFor), k(tok::kUpdate)};
  struct Case {
    const char* what;
    std::vector<Token> tokens;
    ErrorCode code;
  };
  // The two-table case also involves u, which has no primary key, yet expects kOneTableForUpdate:
  // the number of tables is reported ahead of the missing key. Table u alone then gives
  // kPrimaryKeyForUpdate.
  const std::vector<Case> cases = {
      {"a computed column", {k(tok::kSelect), n("a"), k(tok::kPlus), i(1), k(tok::kFrom), n("t")}, err::kIllegalForUpdate},
      {"two tables", {k(tok::kSelect), n("b"), k(tok::kFrom), n("t"), k(tok::kComma), n("u")}, err::kOneTableForUpdate},
      {"no primary key", {k(tok::kSelect), n("c"), k(tok::kFrom), n("u")}, err::kPrimaryKeyForUpdate},
      {"aggregation", {k(tok::kSelect), k(tok::kCount), k(tok::kLParen), k(tok::kStar), k(tok::kRParen), k(tok::kFrom), n("t")},
       err::kIllegalForUpdate},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens = c.tokens;
    tokens.insert(tokens.end(), update.begin(), update.end());
    // record_raise keeps the first code and ignores later ones, and SetUp clears it just once per
    // test. Without this reset the second case would still see the code of the first.
    g_raised = 0;
    CompiledSelect select;
    EXPECT_FALSE(compile_select(tokens, select)) << c.what;
    EXPECT_EQ(g_raised, c.code) << c.what;
  }
}

// What a kept compile of "select char[9](b) from t where a = 5" stands
// for: the size decides the result's type, so only the same size may take
// it again; the compared value is a parameter that another run fills.
TEST_F(SelectStatementTest, AConversionSizeIsPinnedWhereAComparedValueIsAParameter) {
  // The reader is made here and not through compile_select, because the recording has to be
  // attached to it before the compile starts. Operands count from 0 in statement order: the size 9
  // is operand 0 and the compared 5 is operand 1.
  auto reader = reader_for({k(tok::kSelect), k(kCharKeyword), k(tok::kLBracket), i(9), k(tok::kRBracket),
                            k(tok::kLParen), n("b"), k(tok::kRParen), k(tok::kFrom), n("t"), k(tok::kWhere), n("a"),
                            k(tok::kEqual), i(5)});
  StatementRecording recording(*reader);
  SqlCompiler c{*reader, &catalog_};
  CompiledSelect select;
  ASSERT_TRUE(compile_select_statement(c, select));
  recording.stop();
  ASSERT_FALSE(recording.refused);
  EXPECT_EQ(select.record.query->result->columns.at(0).type, type_word_of(SC_CHAR, 9));
  // Finds the recorded source of a literal operand by its index; sources with a variable name are
  // passed over. Null means that the compile recorded nothing for that operand.
  const auto operand = [&](std::uint32_t index) -> const ParameterSource* {
    for (const ParameterSource& source : recording.sources)
      if (source.variable.empty() && source.operand == index) return &source;
    return nullptr;
  };
  const ParameterSource* size = operand(0);
  const ParameterSource* value = operand(1);
  ASSERT_TRUE(size && value);
  ValueRecord* nine = value_new_signed(9);
  ValueRecord* twelve = value_new_signed(12);
  ValueRecord* seven = value_new_signed(7);
  // Handed to made_ before the checks, so TearDown frees the values however the test ends.
  made_.insert(made_.end(), {nine, twelve, seven});
  // The pinned size takes another 9 and refuses 12, which would make the result CHAR of size 12
  // where the kept compile describes size 9.
  EXPECT_TRUE(size->pinned);
  EXPECT_TRUE(matches_source(*size, nine));
  EXPECT_FALSE(matches_source(*size, twelve));
  // The compared value is free: 7 is accepted although the statement was compiled with 5.
  EXPECT_FALSE(value->pinned);
  EXPECT_TRUE(matches_source(*value, seven));
}

}  // namespace
}  // namespace brenvox::sql
