// PROCEDURE definitions with their ARGUMENT declarations, calls and RETURN.
#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/codestream.h"
#include "engine/compiler/dal_statements.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/lexunit.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

StatementNode* tail() { return compile_state().tail; }

// Writes "=" and a value placeholder into the stream as if they were written.
void record_implicit_null() {
  CompileContext* c = compile_state().top;
  if (c == nullptr || c->depth > 0 || record_mode()) return;
  if (!codestream_append_kind(c->stream, tok::kAssign)) return compile_out_of_memory();
  compile_append_placeholder(tok::kValuePlaceholder);
  // Supplies the value that the placeholder stands for, so an argument declared without a default
  // still has a default part for the jump in compile_argument_name to pass over.
  emit_literal_node(nullptr);
}

// One argument: a test whether the caller passed a value (kind 21, whose
// operand B is the default's first node), the push of the passed value
// (kind 14), a jump over the default, and the default's nodes. The
// declaration node after the last argument declares them all.
void compile_argument_name() {
  // The name is needed for two nodes before compile_name accepts it and moves the current token
  // on.
  const char* text = current_token().text;
  StatementNode* test = nullptr;
  if (!record_mode()) {
    char* copy = name_copy(text);
    // The argument node owns this copy of the name and frees it as operand A. Operand B will be a
    // plain link into the list and is not owned.
    test = copy != nullptr ? emit_node_owned(node::kArgument, as_operand(copy), 0) : nullptr;
    emit_node_text(node::kVariable, text);
  }
  // The target is unknown until the default's nodes exist; it is filled in at the end of the
  // method.
  StatementNode* over = emit_jump(nullptr);
  compile_name(tok::kName);
  // The default's nodes do not exist yet, so the link holds the tail at this point, the node they
  // will be appended behind.
  if (test != nullptr) test->b = as_operand(tail());
  if (current_is(tok::kAssign)) {
    compile_expect(tok::kAssign);
    compile_condition();
  } else {
    record_implicit_null();
  }
  over->a = as_operand(tail());
}

// One type covers all names of the declaration. For two names a and b the list gets the nodes of
// a, then those of b, then a single declaring node. The cursor flag is saved early because its
// token is long gone when the opcode is chosen.
void compile_argument_declaration() {
  compile_expect(tok::kArgument);
  compile_stream_restart();
  const bool cursor = current_is(tok::kCursorType);
  if (cursor)
    compile_expect(tok::kCursorType);
  else
    compile_type_spec(1);
  for (;;) {
    compile_argument_name();
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, 0, cursor ? op::kDeclareCursor : op::kDeclareVariable);
}

void compile_procedure_header() {
  if (current_is(tok::kSecondary, sec::kGlobal)) compile_expect(tok::kSecondary, sec::kGlobal);
  compile_expect(tok::kProcedure);
}

}  // namespace

void compile_procedure() {
  CompileState& s = compile_state();
  // Leaves before touching the flag, so the enclosing procedure still counts as open.
  // compile_return relies on the same flag.
  if (s.in_procedure) return compile_error(err::kIllegalNestedProcedure, current_token().line);
  s.in_procedure = true;
  compile_stream_restart();
  compile_procedure_header();
  char name[kNameBuffer];
  // Kept for the comparison after END PROCEDURE, when the header's tokens have been passed.
  copy_name31(name, current_token().text);
  compile_name(tok::kName);
  compile_expect(tok::kLParen);
  if (!current_is(tok::kRParen)) {
    compile_comma_list([&] { compile_name(tok::kName); });
  }
  compile_expect(tok::kRParen);
  if (current_is(tok::kReturns)) {
    compile_accept();
    for (;;) {
      if (current_is(tok::kCursorType))
        compile_expect(tok::kCursorType);
      else
        compile_type_spec(1);
      if (!current_is(tok::kComma) || compile_failed()) break;
      compile_accept();
    }
    compile_expect(tok::kSemicolon);
  }
  // Must be taken before the arguments are compiled, because each ARGUMENT declaration restarts
  // the stream. The procedure node then owns the header.
  std::uint8_t* header = compile_take_stream();
  StatementNode* procedure = emit_node_owned(node::kProcedure, as_operand(header), 0);
  while (current_is(tok::kArgument) && !compile_failed()) compile_argument_declaration();
  compile_expect(tok::kLBrace);
  compile_statement_list();
  compile_expect(tok::kRBrace);
  // A body that runs off its end still meets a return, one with no values. The procedure node
  // links to it without owning it.
  procedure->b = as_operand(emit_node_return(0));
  compile_expect(tok::kEndWord);
  compile_expect(tok::kProcedure);
  // A differing name is reported with both spellings; a token that cannot be a name at all is left
  // for compile_name to deal with.
  if (token_can_be_name(current_token().kind) && names_differ(current_token().text, name) != 0) {
    char text[32];
    describe_token(current_token(), text);
    compile_error(err::kProcedureNameExpected, current_token().line, name, text);
  }
  compile_name(tok::kName);
  compile_expect(tok::kSemicolon);
  // Runs after the whole body, when labels placed later than the jumps to them have been seen too.
  resolve_labels();
  s.in_procedure = false;
}

void compile_call_statement() {
  char name[kNameBuffer];
  // Copied because the node that needs the name is emitted after the argument list, once the count
  // is known. A call without parentheses has a count of 0.
  copy_name31(name, current_token().text);
  compile_name(tok::kName);
  std::uint16_t count = 0;
  if (current_is(tok::kLParen)) {
    compile_expect(tok::kLParen);
    count = compile_expression_list();
    compile_expect(tok::kRParen);
  }
  if (!record_mode()) emit_node_name(name, count);
  compile_stream_restart();
  if (current_is(tok::kReturning)) {
    compile_expect(tok::kReturning);
    if (record_mode() && current_is(tok::kSecondary, sec::kLocal)) compile_accept();
    if (!token_can_be_name(current_token().kind))
      compile_syntax_error(err::kIdentifierExpected);
    else
      compile_name(tok::kName);
    while (current_is(tok::kComma) && !compile_failed()) {
      compile_accept();
      compile_name(tok::kName);
    }
  }
  // Emitted whether or not RETURNING was written, so a call without it gets this node with no
  // names.
  emit_node_expr(node::kStatement, 0, op::kReturning);
  compile_expect(tok::kSemicolon);
}

void compile_return() {
  if (!compile_state().in_procedure)
    return compile_error(err::kMisplacedReturn, current_token().line);
  compile_expect(tok::kReturn);
  // The values are compiled first, and their number goes into the return node that follows them.
  std::uint16_t count = compile_expression_list();
  compile_expect(tok::kSemicolon);
  emit_node_return(count);
}

}  // namespace brenvox
