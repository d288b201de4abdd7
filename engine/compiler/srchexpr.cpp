// SELECT and the search conditions and value expressions that every SQL
// statement shares. The SQL text is recorded token by token; DAL values in
// it (literals, :variables, calls, cursor fields, bracketed expressions)
// become value nodes before the statement node and one placeholder each.
#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Cursor offset of a SELECT without INTO; with INTO, the offset answered by compile_name for the
// cursor takes its place.
constexpr std::uint16_t kSearchCurrentCursor = 0xFFFF;
// Bit 30 of the session's option word. While it is set, a SELECT statement gets the cursor-status
// node even when FOR EXTRACT is not written.
constexpr std::uint32_t kOptionExtractAll = 1u << 30;

// One DAL operand compiled into nodes, its place in the stream a placeholder.
template <typename F>
void bracketed(F compile) {
  // The answer of expression_open must reach the matching expression_close, so nothing may leave
  // this function between the two calls.
  unsigned lowered = expression_open();
  compile();
  expression_close(lowered);
}

bool is_aggregate(std::uint8_t kind) {
  return kind == tok::kCount || kind == tok::kAvg || kind == tok::kMax || kind == tok::kMin ||
         kind == tok::kSum;
}

bool peek_subquery() { return current_is(tok::kLParen) && compile_peek_is(tok::kSelect); }

// Reports at the current token's line and returns; the callers then parse the subquery regardless.
// It has to be called before the parenthesis or quantifier is accepted, or the line could be a
// later one.
void require_subqueries(unsigned flags) {
  if (!(flags & sqlflag::kSubqueries))
    compile_error(err::kIllegalSubquery, current_token().line);
}

// "(" SELECT ... ")" with the "(" current.
void parenthesised_subquery() {
  compile_expect(tok::kLParen);
  sql_subquery(0);
  compile_expect(tok::kRParen);
}

void sql_predicate(unsigned flags);

void sql_and_chain(unsigned flags) {
  while (current_is(tok::kAnd) && !compile_failed()) {
    compile_accept();
    accept_if(tok::kNot);
    sql_predicate(flags);
  }
}

// Each OR branch gathers its own ANDs before the next OR is looked for, which makes AND bind
// tighter. In "a OR b AND c" the loop takes b as the predicate and sql_and_chain then takes c.
void sql_or_chain(unsigned flags) {
  while (current_is(tok::kOr) && !compile_failed()) {
    compile_accept();
    accept_if(tok::kNot);
    sql_predicate(flags);
    sql_and_chain(flags);
  }
}

void sql_aggregate_column() { sql_column_ref(); }

// COUNT takes only "*" or DISTINCT with a column, so COUNT(x) is a syntax error. The others take
// DISTINCT with a column, or a value with an optional ALL. That value is compiled with zero flags,
// so an aggregate inside an aggregate, as in SUM(MAX(x)), is reported.
void sql_aggregate() {
  bool count = current_is(tok::kCount);
  compile_accept();
  compile_expect(tok::kLParen);
  if (count) {
    if (!accept_if(tok::kStar)) {
      compile_expect(tok::kDistinct);
      sql_aggregate_column();
    }
  } else if (accept_if(tok::kDistinct)) {
    sql_aggregate_column();
  } else {
    accept_if(tok::kAll);
    sql_value(0);
  }
  compile_expect(tok::kRParen);
}

// "{" value "," value {"," value} "}"
void sql_row_constructor() {
  // The first value and its comma are compiled apart from the list so that a row has at least two
  // values; "{1}" fails at the expected comma.
  compile_accept();
  sql_value(0);
  compile_expect(tok::kComma);
  compile_comma_list([&] { sql_value(0); });
  compile_expect(tok::kRBrace);
}

// Chooses the operand's form from the current token and at most one more. Columns and SQL syntax
// are recorded as they stand, while literals, variables, calls and cursor columns go through
// bracketed and become value nodes.
void sql_primary(unsigned flags) {
  // Parentheses lead back here through sql_search_condition, so the guard has to sit on this path
  // to bound the recursion depth.
  NestingGuard guard;
  if (!guard.ok()) return;
  const LexerToken& t = current_token();
  if (t.kind == tok::kLParen) {
    if (compile_peek_is(tok::kSelect)) {
      require_subqueries(flags);
      return parenthesised_subquery();
    }
    compile_accept();
    // A whole search condition may stand in parentheses, not just a value, and it keeps the
    // caller's flags: whatever is allowed outside the parentheses is allowed inside.
    sql_search_condition(flags);
    compile_expect(tok::kRParen);
  } else if (is_aggregate(t.kind)) {
    if (!(flags & sqlflag::kAggregates))
      compile_error(err::kAggregateNotAllowed, t.line);
    sql_aggregate();
  } else if (record_mode() && current_secondary(sec::kLocal)) {
    bracketed(compile_unary);
  } else if (token_can_be_name(t.kind)) {
    // The token after a name settles its meaning: a dot makes it a qualified column, an arrow a
    // cursor's column, "(" a DAL call. A name followed by none of these is recorded as a column
    // name.
    if (compile_peek_is(tok::kDot)) return sql_column_ref();
    if (compile_peek_is(tok::kArrow)) return bracketed(compile_cursor_column);
    if (compile_peek_is(tok::kLParen)) return bracketed(compile_call);
    compile_name(tok::kColumnName);
  } else if (t.kind == tok::kLBrace) {
    sql_row_constructor();
  } else if (t.kind == tok::kDot) {
    sql_column_ref();
  } else if (token_is_literal(t.kind)) {
    bracketed(compile_literal);
  } else if (t.kind == tok::kColon) {
    bracketed(compile_variable_ref);
  } else if (t.kind == tok::kArrow) {
    bracketed(compile_cursor_column);
  } else {
    compile_syntax_error(err::kIncorrectSyntax);
  }
}

void sql_factor(unsigned flags) {
  if (token_is_type_keyword(current_token().kind)) {
    // A conversion: the stream always reads type "(" operand ")".
    compile_type_spec(1);
    // Parentheses are added only when the source has none, and a unary operator falls inside them:
    // "integer -a" goes out as the type followed by "( - a )". With a "(" in the source,
    // sql_primary consumes that pair itself.
    bool wrap = !current_is(tok::kLParen);
    if (wrap) sql_emit_punct(tok::kLParen);
    std::uint32_t word = 0;
    if (token_unary_operator(current_token().kind, &word)) compile_accept();
    sql_primary(flags);
    if (wrap) sql_emit_punct(tok::kRParen);
    return;
  }
  std::uint32_t word = 0;
  // One unary operator at most is taken; a second one would reach sql_primary, which has no branch
  // for operators. The operator word goes unused, since accepting the token is enough to record
  // it.
  if (token_unary_operator(current_token().kind, &word)) compile_accept();
  sql_primary(flags);
}

void sql_term_tail(unsigned flags) {
  std::uint32_t word = 0;
  while (!compile_failed() && token_mul_operator(current_token().kind, &word)) {
    compile_accept();
    sql_factor(flags);
  }
}

void sql_additive_tail(unsigned flags) {
  std::uint32_t word = 0;
  while (!compile_failed() && token_arith_operator(current_token().kind, &word)) {
    compile_accept();
    sql_factor(flags);
    sql_term_tail(flags);
  }
}

bool is_outer_join(std::uint8_t kind) {
  return kind == tok::kLeftOuter || kind == tok::kRightOuter || kind == tok::kFullOuter;
}

void sql_in_predicate(unsigned flags) {
  compile_accept();  // IN
  if (peek_subquery()) {
    require_subqueries(flags);
    return parenthesised_subquery();
  }
  compile_expect(tok::kLParen);
  // List members are compiled by compile_arith_expression, unlike the bounds of BETWEEN, which go
  // through sql_value.
  compile_comma_list([&] { compile_arith_expression(); });
  compile_expect(tok::kRParen);
}

// EXISTS ( subquery ) or FOR ALL ( subquery ).
void sql_exists_predicate(unsigned flags) {
  require_subqueries(flags);
  if (current_is(tok::kFor)) {
    compile_accept();
    compile_expect(tok::kAll);
  } else {
    compile_accept();
  }
  compile_expect(tok::kLParen);
  sql_subquery(0);
  compile_expect(tok::kRParen);
}

// ALL, ANY and SOME must be followed by a subquery, so "= ANY (1, 2)" fails where SELECT is
// expected.
void sql_comparison_rhs(unsigned flags) {
  if (current_is(tok::kAll) || current_is(tok::kAny) || current_is(tok::kSome)) {
    require_subqueries(flags);
    compile_accept();
    parenthesised_subquery();
  } else if (peek_subquery()) {
    require_subqueries(flags);
    parenthesised_subquery();
  } else {
    sql_value(flags);
  }
}

// A value with no operator after it is also accepted: when no test below matches, the function
// returns with the next token still current. That is how sql_search_condition can serve select
// items and SET values as well as real conditions.
void sql_predicate(unsigned flags) {
  // FOR counts as a predicate only when ALL follows, because it also opens the mode clause of a
  // SELECT.
  if (current_is(tok::kExists) || (current_is(tok::kFor) && compile_peek_is(tok::kAll)))
    return sql_exists_predicate(flags);
  sql_value(flags);
  std::uint32_t word = 0;
  // Copied because accepting a token replaces the current one. After NOT it is read again, so the
  // tests for BETWEEN, IN and LIKE see the word behind it.
  std::uint8_t kind = current_token().kind;
  if (token_compare_operator(kind, &word)) {
    compile_accept();
    sql_comparison_rhs(flags);
    return;
  }
  if (is_outer_join(kind)) {
    compile_accept();
    if (peek_subquery())
      parenthesised_subquery();
    else
      sql_value(flags);
    return;
  }
  if (kind == tok::kIs) {
    compile_accept();
    accept_if(tok::kNot);
    compile_expect(tok::kNull);
    return;
  }
  // NOT is accepted only with one of these three words behind it; otherwise it stays current for
  // the caller.
  if (kind == tok::kNot &&
      (compile_peek_is(tok::kBetween) || compile_peek_is(tok::kIn) || compile_peek_is(tok::kLike))) {
    compile_accept();
    kind = current_token().kind;
  }
  if (kind == tok::kBetween) {
    compile_accept();
    // The AND of BETWEEN is consumed here, before sql_and_chain can see it. In "a BETWEEN 1 AND 5
    // AND b = 2" the first AND separates the bounds and the second joins the next predicate.
    sql_value(0);
    compile_expect(tok::kAnd);
    sql_value(0);
  } else if (kind == tok::kIn) {
    sql_in_predicate(flags);
  } else if (kind == tok::kLike) {
    compile_accept();
    compile_arith_expression();
  }
}

// A bare name that may follow an item as its alias.
bool alias_allowed(const LexerToken& t) {
  if (!token_can_be_name(t.kind)) return false;
  // These words pass token_can_be_name when they may serve as names, so they are shut out here;
  // otherwise "from t where ..." would take WHERE as the alias of t.
  switch (t.kind) {
    case tok::kWhere: case tok::kGroup: case tok::kHaving: case tok::kFrom:
    case tok::kOrder: case tok::kInto: case tok::kFor: case tok::kWith:
      return false;
    default:
      return true;
  }
}

// The language has no set operations. Taken as a bare alias, "from t union
// select ..." would quietly run as two SELECTs, the second one's rows
// replacing the first's, so these words end the item with a syntax error.
bool set_operation_word(const LexerToken& t) {
  if (!token_can_be_name(t.kind)) return false;
  for (const char* word : {"UNION", "INTERSECT", "EXCEPT"})
    if (names_differ(t.text, word) == 0) return true;
  return false;
}

// The set-operation test must come before alias_allowed, which would let UNION through as an
// ordinary name. After an explicit AS neither test is made, so such a word can still be an alias
// there.
void optional_alias() {
  if (accept_if(tok::kAs))
    compile_name(tok::kName);
  else if (set_operation_word(current_token()))
    compile_syntax_error(err::kIncorrectSyntax);
  else if (alias_allowed(current_token()))
    compile_name(tok::kName);
}

// The caller's counter runs through the whole list: the first bare star raises it from 0 to 1, and
// a second one is reported. Stars of the form "t.*" are not counted and may repeat.
void sql_select_item(unsigned& stars) {
  if (current_is(tok::kStar)) {
    if (stars > 0) compile_error(err::kOnlyOneStar, current_token().line);
    ++stars;
    compile_expect(tok::kStar);
    return;
  }
  // All three tokens are checked before any is accepted, because "t.c" must reach the search
  // condition below untouched.
  if (token_can_be_name(current_token().kind) && compile_peek_is(tok::kDot) &&
      compile_peek2_is(tok::kStar)) {
    compile_name(tok::kName);
    compile_expect(tok::kDot);
    compile_expect(tok::kStar);
    return;
  }
  sql_search_condition(sqlflag::kAggregates);
  optional_alias();
}

void sql_table_ref() {
  if (peek_subquery()) {
    compile_accept();
    compile_expect(tok::kSelect);
    if (!accept_if(tok::kAll)) accept_if(tok::kDistinct);
    sql_select_list();
    sql_from_where(0);
    compile_expect(tok::kRParen);
    // A derived table must have a name, with or without AS, whereas a plain table's alias is
    // optional.
    if (!accept_if(tok::kAs) && set_operation_word(current_token()))
      return compile_syntax_error(err::kIncorrectSyntax);
    compile_name(tok::kName);
    return;
  }
  compile_qualified_name();
  optional_alias();
}

// FOR UPDATE's columns: "(" names ")", OF names, or none (every column).
void update_columns() {
  if (!accept_if(tok::kOf)) {
    if (current_is(tok::kLParen)) compile_name_list();
    return;
  }
  compile_comma_list([&] { compile_object_name(err::kIdentifierExpected); });
}

// The FOR clause's mode: 1 plain, 2 the result held whole (EXTRACT,
// SCROLLING); extract tells whether FOR EXTRACT was given.
std::uint8_t select_mode(bool& extract) {
  // Expects FOR as the current token. The caller must set extract to false beforehand, since the
  // UPDATE and error paths leave it alone. The READONLY mode is 1; EXTRACT and SHARED give 2, also
  // when UPDATE follows them.
  compile_accept();  // FOR
  std::uint8_t kind = current_token().kind;
  if (kind == tok::kUpdate) {
    compile_accept();
    update_columns();
    return 1;
  }
  if (kind == tok::kExtract || kind == tok::kReadonly || kind == tok::kShared) {
    compile_accept();
    extract = kind == tok::kExtract;
    if (accept_if(tok::kUpdate)) update_columns();
    return kind == tok::kReadonly ? 1 : 2;
  }
  compile_syntax_error(err::kSelectModeExpected);
  return 1;
}

void order_by() {
  compile_expect(tok::kOrder);
  compile_expect(tok::kBy);
  for (;;) {
    // A sort key is either a literal, such as the 2 in "ORDER BY 2 DESC, name", or a column; other
    // expressions are not accepted.
    if (token_is_literal(current_token().kind))
      compile_condition();
    else
      sql_column_ref();
    if (!accept_if(tok::kAsc)) accept_if(tok::kDesc);
    if (!current_is(tok::kComma) || compile_failed()) return;
    compile_accept();
  }
}

}  // namespace

// Puts a token into the stream that the source does not contain, such as the parentheses
// sql_factor adds around a conversion's operand.
void sql_emit_punct(std::uint8_t kind) {
  if (!record_mode()) compile_append_placeholder(kind);
}

// The order of the calls gives the precedence. For "a + b * c" the factor is a, the term tail
// finds nothing, and the additive tail takes "+", then b as a factor and "* c" as that factor's
// term tail.
void sql_value(unsigned flags) {
  sql_factor(flags);
  sql_term_tail(flags);
  sql_additive_tail(flags);
}

void sql_search_condition(unsigned flags) {
  accept_if(tok::kNot);
  sql_predicate(flags);
  sql_and_chain(flags);
  sql_or_chain(flags);
}

// A bare name is recorded as a column name. A qualified one goes out as object name, dot, object
// name, and a leading dot simply leaves out the first part.
void sql_column_ref() {
  const LexerToken& t = current_token();
  if (token_can_be_name(t.kind) && !compile_peek_is(tok::kDot) && !compile_peek_is(tok::kArrow)) {
    compile_name(tok::kColumnName);
    return;
  }
  if (!current_is(tok::kDot)) compile_object_name(err::kIdentifierExpected);
  if (accept_if(tok::kDot)) compile_object_name(err::kIdentifierExpected);
}

void sql_select_list() {
  unsigned stars = 0;
  compile_comma_list([&] { sql_select_item(stars); });
}

bool sql_from_where(unsigned flags) {
  // FROM may be missing only when the caller allows it; otherwise compile_expect below reports the
  // error. The answer tells sql_select_statement which ending to demand.
  bool absent = !current_is(tok::kFrom) && (flags & sqlflag::kFromOptional);
  if (!absent) {
    compile_expect(tok::kFrom);
    compile_comma_list([&] { sql_table_ref(); });
  }
  // Without FROM the condition may hold neither subqueries nor aggregates.
  if (accept_if(tok::kWhere)) sql_search_condition(absent ? 0 : sqlflag::kSubqueries);
  if (current_is(tok::kGroup)) {
    compile_accept();
    compile_expect(tok::kBy);
    compile_comma_list([&] { sql_column_ref(); });
  }
  if (accept_if(tok::kHaving))
    sql_search_condition(sqlflag::kAggregates | sqlflag::kSubqueries);
  return absent;
}

void sql_subquery(unsigned flags) {
  NestingGuard guard;
  if (!guard.ok()) return;
  compile_expect(tok::kSelect);
  if (!accept_if(tok::kAll)) accept_if(tok::kDistinct);
  sql_select_list();
  // Masks the flags so that only the permission to omit FROM passes through. The parentheses
  // around the subquery belong to the caller.
  sql_from_where(flags & sqlflag::kFromOptional);
}

void sql_select_statement() {
  compile_expect(tok::kSelect);
  if (!accept_if(tok::kAll)) accept_if(tok::kDistinct);
  sql_select_list();
  bool absent = sql_from_where(sqlflag::kFromOptional);
  if (current_is(tok::kOrder)) order_by();
  std::uint16_t cursor_offset = kSearchCurrentCursor;
  char cursor[kNameBuffer] = "";
  if (accept_if(tok::kInto)) {
    if (token_can_be_name(current_token().kind)) {
      // The name is copied before compile_name moves on to the next token. Without INTO the buffer
      // stays empty, and the status node below gets an empty name.
      copy_name31(cursor, current_token().text);
      cursor_offset = static_cast<std::uint16_t>(compile_name(tok::kName));
    } else {
      compile_syntax_error(err::kIdentifierExpected);
      cursor_offset = 0;
    }
  }
  std::uint8_t mode = 1;
  bool extract = false;
  if (current_is(tok::kFor)) mode = select_mode(extract);
  // The node goes out after the FOR clause because only then are both halves of its attribute
  // known. The cursor-status node, when wanted, follows it directly.
  emit_node_expr(node::kSql, attribute_pair(cursor_offset, mode), op::kSelect);
  if (extract || (compile_state().session->option_word() & kOptionExtractAll))
    emit_node_name_expr(op::kCursorStatus, cursor);
  if (absent)
    compile_expect(tok::kSemicolon);
  else if (set_operation_word(current_token()))
    compile_syntax_error(err::kIncorrectSyntax);
  else
    accept_if(tok::kSemicolon);
}

}  // namespace brenvox
