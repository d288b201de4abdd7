// Assignment, SET and UNDECLARE.
#include "engine/base/error_codes.h"
#include "engine/compiler/dal_statements.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/wire/opcodes.h"
#include "engine/compiler/sqlcomp.h"

namespace brenvox {

void compile_assignment() {
  compile_stream_restart();
  if (record_mode() && current_is(tok::kSecondary, sec::kLocal)) {
    // The client-side form inside REMOTE: the value is computed here.
    compile_accept();
    compile_name(tok::kName);
    compile_expect(tok::kAssign);
    compile_condition();
  } else {
    if (!token_can_be_name(current_token().kind)) {
      compile_syntax_error(err::kIdentifierExpected);
    } else {
      compile_name(tok::kName);
    }
    compile_assignment_operator();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kAssign);
}

/* = value | ++ | -- */
void compile_assignment_operator() {
  if (current_is(tok::kAssign)) {
    compile_accept();
    compile_condition();
  } else if (current_is(tok::kIncrement) || current_is(tok::kDecrement)) {
    compile_accept();
  } else {
    compile_syntax_error(err::kIncorrectSyntax);
  }
}

void compile_set() {
  // SET name (...) is a dataserver procedure call and keeps SET in its
  // text. Otherwise SET is not part of the statement's stream, so that
  // SET x = 1; equals x = 1;, line marker included.
  if (compile_peek2_is(tok::kLParen) && token_can_be_name(compile_state().lookahead1->kind)) {
    compile_accept();
    sql_server_call();
    return;
  }
  if (!compile_peek_is(tok::kSecondary, sec::kVariable)) {
    compile_advance();
    return compile_assignment();
  }
  compile_accept();
  compile_expect(tok::kSecondary, sec::kVariable);
  compile_qualified_name();
  compile_expect(tok::kAssign);
  compile_condition();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kSetVariable);
}

void compile_undeclare() {
  compile_expect(tok::kUndeclare);
  compile_comma_list([&] { compile_name(tok::kName); });
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kUndeclare);
}

}  // namespace brenvox
