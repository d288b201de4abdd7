// UPDATE, DELETE, INSERT, the position of FETCH, the tail of the
// transaction statements and server calls (word name(arguments)), whose
// text goes to the dataserver with the argument values filled in.
#include "engine/base/error_codes.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Cursor offset of an INSERT whose RETURNING names no cursor. An INSERT without RETURNING sends 0,
// so the two cases stay apart in the node's attribute.
constexpr std::uint16_t kCurrentCursor = 0xFFFF;
constexpr std::uint8_t kSqlModeWhole = 2;

// database "!" owner "." table, each part after the first optional.
void target_table() { compile_qualified_name(); }

// Compiles the column list of INSERT and the optional list after RETURNING; the caller has already
// seen the "(".
void object_names_in_parens() {
  compile_expect(tok::kLParen);
  compile_comma_list([&] { compile_object_name(err::kIdentifierExpected); });
  compile_expect(tok::kRParen);
}

// WHERE CURRENT OF cursor, or WHERE and a search condition.
void where_clause() {
  if (!accept_if(tok::kWhere)) return;
  // CURRENT opens the cursor form only when OF follows. Both tokens are tested before either is
  // accepted, so otherwise the search condition still starts at CURRENT.
  if (current_is(tok::kCurrent) && compile_peek_is(tok::kOf)) {
    compile_accept();
    compile_accept();
    compile_name(tok::kName);
    return;
  }
  // Aggregates are not in the flags, so sql_primary reports one found directly in this condition.
  sql_search_condition(sqlflag::kSubqueries);
}

// Leaves both outputs alone unless RETURNING is given, so the caller's 0 and 0 stand. RETURNING
// alone sets mode 2 and offset 0xFFFF; RETURNING INTO c keeps mode 2 but replaces the offset with
// the one compile_name gives for c.
void insert_values(std::uint16_t& cursor_offset, std::uint8_t& mode) {
  compile_accept();  // VALUES
  compile_expect(tok::kLParen);
  for (;;) {
    // A token that is neither NULL nor the start of an expression compiles nothing here, which
    // leaves the position empty and lets the comma or ")" decide what follows.
    if (!accept_if(tok::kNull) && token_starts_expression(current_token().kind))
      compile_condition();
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  compile_expect(tok::kRParen);
  if (!accept_if(tok::kReturning)) return;
  mode = kSqlModeWhole;
  cursor_offset = kCurrentCursor;
  if (current_is(tok::kLParen)) object_names_in_parens();
  if (accept_if(tok::kInto)) cursor_offset = static_cast<std::uint16_t>(compile_name(tok::kName));
}

// A server call argument: [name "="] value or ":" name "=" value.
void server_argument() {
  // A named argument shows only by its "=", one token ahead after a plain name and two ahead after
  // a colon. Without a match nothing is consumed, and the whole argument is read as a value.
  if (token_can_be_name(current_token().kind) && compile_peek_is(tok::kAssign)) {
    compile_name(tok::kName);
    compile_accept();
  } else if (current_is(tok::kColon) && compile_peek2_is(tok::kAssign)) {
    compile_variable_ref();
    compile_accept();
  }
  compile_arith_expression();
}

}  // namespace

void sql_update_statement() {
  compile_expect(tok::kUpdate);
  target_table();
  compile_expect(tok::kSet);
  for (;;) {
    compile_object_name(err::kIdentifierExpected);
    compile_expect(tok::kAssign);
    // The assignment's "=" is already consumed, so it can't be taken for a comparison. The zero
    // flags refuse aggregates and subqueries in the new value, while the WHERE clause below allows
    // subqueries.
    if (!accept_if(tok::kNull)) sql_search_condition(0);
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  where_clause();
  accept_if(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kUpdate);
}

void sql_delete_statement() {
  compile_expect(tok::kDelete);
  accept_if(tok::kFrom);
  target_table();
  where_clause();
  accept_if(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kDelete);
}

void sql_insert_statement() {
  compile_expect(tok::kInsert);
  accept_if(tok::kInto);
  target_table();
  if (current_is(tok::kLParen)) object_names_in_parens();
  std::uint16_t cursor_offset = 0;
  std::uint8_t mode = 0;
  if (current_is(tok::kValues)) {
    insert_values(cursor_offset, mode);
  } else if (!current_is(tok::kSemicolon) && !current_is(tok::kEnd)) {
    // A statement that ends here inserts one row of defaults; anything
    // else must be the query.
    compile_expect(tok::kSelect);
    if (!accept_if(tok::kAll)) accept_if(tok::kDistinct);
    sql_select_list();
    // Zero flags make FROM compulsory in the query of an INSERT.
    sql_from_where(0);
  }
  accept_if(tok::kSemicolon);
  emit_node_expr(node::kSql, attribute_pair(cursor_offset, mode), op::kInsert);
}

// Accepts the position word without checking it, so the caller must have recognised it. Only
// ABSOLUTE and RELATIVE carry a count; the test comes first because accepting replaces the current
// token.
void sql_fetch_position() {
  bool counted = current_is(tok::kAbsolute) || current_is(tok::kRelative);
  compile_accept();
  if (counted) compile_arith_expression();
}

// WORK or TRANS, FOR and the target are each optional, so "WORK FOR db;" and "db;" both pass. The
// closing semicolon is not: unlike UPDATE or DELETE, this tail fails without it.
void sql_transaction_tail() {
  if (!accept_if(tok::kWork)) accept_secondary(sec::kTrans);
  if (!current_is(tok::kSemicolon)) {
    accept_if(tok::kFor);
    const LexerToken& t = current_token();
    if (token_can_be_name(t.kind))
      compile_name(tok::kName);
    else if (token_starts_expression(t.kind))
      compile_condition();
    else
      compile_syntax_error(err::kDbmsNameExpected);
  }
  compile_expect(tok::kSemicolon);
}

// Decides by lookahead alone and consumes nothing when it answers false, so the caller can try the
// same tokens as another statement.
bool sql_try_server_call() {
  bool call;
  if (current_is(tok::kColon))
    call = compile_peek2_is(tok::kLParen) &&
           token_can_be_name(compile_state().lookahead1->kind);
  else
    call = token_can_be_name(current_token().kind) && compile_peek_is(tok::kLParen);
  if (call) sql_server_call();
  return call;
}

void sql_server_call() {
  const LexerToken& t = current_token();
  if (t.kind == tok::kColon) {
    compile_accept();
    // The variable node takes its text from the current token, so it must be emitted before
    // compile_name moves past the name.
    if (token_can_be_name(current_token().kind) && !record_mode())
      emit_node_text(node::kVariable, current_token().text);
    compile_name(tok::kName);
  } else if (token_can_be_name(t.kind)) {
    compile_name(tok::kName);
  } else {
    return compile_syntax_error(err::kIncorrectSyntax);
  }
  compile_expect(tok::kLParen);
  if (token_starts_expression(current_token().kind)) {
    compile_comma_list([&] { server_argument(); });
  }
  compile_expect(tok::kRParen);
  std::uint16_t cursor_offset = 0;
  std::uint8_t mode = 0;
  // RETURNING lists names and leaves offset and mode at 0. INTO instead names one cursor, whose
  // offset goes into the attribute with mode 2. The two can't be combined.
  if (accept_if(tok::kReturning)) {
    if (record_mode()) accept_secondary(sec::kLocal);
    compile_comma_list([&] { compile_name(tok::kName); });
  } else if (accept_if(tok::kInto)) {
    cursor_offset = static_cast<std::uint16_t>(compile_name(tok::kName));
    mode = kSqlModeWhole;
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kRemote, attribute_pair(cursor_offset, mode), 0);
}

}  // namespace brenvox
