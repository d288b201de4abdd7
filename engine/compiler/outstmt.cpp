// PRINT, PRINTF, PRINTALL, PRINTINFO, PRINTROW, ERROR and the control
// parameters of PRINTCTL, ERRORCTL and VARDUNECTL.
#include "engine/base/error_codes.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/statements.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// A sixth value is not read: its comma is left for the semicolon check in compile_error_statement,
// which reports it.
constexpr unsigned kMaxErrorValues = 5;

void compile_condition_list() {
  compile_comma_list([&] { compile_condition(); });
}

void compile_optional_name() {
  if (token_can_be_name(current_token().kind)) compile_name(tok::kName);
}

// Looks one token ahead without consuming anything, which tells a lone name from a name that
// starts a longer expression such as "x + 1".
bool name_before(std::uint8_t kind) {
  return token_can_be_name(current_token().kind) && compile_peek_is(kind);
}

// Accepts an empty parameter by returning without consuming a token, which lets
// compile_control_parameters read lists with gaps such as "a,,b". In "name = value" the left side
// goes through the expression branch, because the token after the name is neither a comma nor a
// semicolon.
void compile_control_parameter() {
  if (!token_starts_operand(current_token().kind)) return;
  if (name_before(tok::kComma) || name_before(tok::kSemicolon))
    compile_name(tok::kName);
  else
    compile_arith_expression();
  if (!current_is(tok::kAssign)) return;
  compile_accept();
  if (name_before(tok::kSemicolon))
    compile_name(tok::kName);
  else
    compile_arith_expression();
}

}  // namespace

void compile_print() {
  compile_expect(tok::kPrint);
  compile_condition_list();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kPrint);
}

void compile_printf() {
  compile_expect(tok::kPrintF);
  compile_expect(tok::kLParen);
  compile_condition_list();
  compile_expect(tok::kRParen);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kPrintF);
}

void compile_printinfo() {
  compile_expect(tok::kPrintInfo);
  compile_optional_name();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kPrintInfo);
}

void compile_printrow() {
  compile_expect(tok::kPrintRow);
  compile_optional_name();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kPrintRow);
}

// A loop over the pages of the cursor's result: start the output, then a
// loop head that either goes on or leaves, a yield so that the caller can
// take each page, and the jump back.
void compile_printall() {
  compile_expect(tok::kPrintAll);
  compile_stream_restart();
  compile_optional_name();
  compile_expect(tok::kSemicolon);
  CompileContext* context = compile_state().top;
  if (record_mode() || context == nullptr) return;
  // The output node and the loop head each need a buffer of their own, since each is freed
  // separately. The copy has to be made before compile_take_stream gives the original away.
  std::uint8_t* copy = codestream_copy_out(context->stream);
  if (copy == nullptr) compile_out_of_memory();
  emit_node_stream(op::kPrintAll, compile_take_stream());
  StatementNode* head = emit_node_value(op::kCursorStatusInto, copy);
  emit_node(node::kYield);
  emit_jump(head);
  // Set last because the loop's final node, the jump back, has only now become the tail.
  head->b = as_operand(compile_state().tail);
}

void compile_error_statement() {
  compile_expect(tok::kSecondary, sec::kError);
  if (!current_is(tok::kSemicolon)) {
    compile_arith_expression();
    // Starts at 1 for the expression already compiled, so after "1, 2, 3, 4, 5" n is 5 and the
    // loop stops.
    unsigned n = 1;
    while (current_is(tok::kComma) && n < kMaxErrorValues && !compile_failed()) {
      compile_accept();
      compile_arith_expression();
      ++n;
    }
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, op::kError);
}

// The first parameter may be left out only if a comma follows; any other token that cannot start
// an operand is reported and skipped, so that parsing moves on. Later parameters may be empty. No
// statement node is emitted here.
void compile_control_parameters() {
  if (!current_is(tok::kComma)) {
    if (!token_starts_operand(current_token().kind)) {
      compile_error(err::kControlParameterExpected, current_token().line);
      compile_accept();
    } else {
      compile_control_parameter();
    }
  }
  while (current_is(tok::kComma) && !compile_failed()) {
    compile_accept();
    compile_control_parameter();
  }
  compile_expect(tok::kSemicolon);
}

}  // namespace brenvox
