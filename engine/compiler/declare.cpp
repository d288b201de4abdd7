// DECLARE and GLOBAL declarations and the cursor-status fragment.
#include "engine/base/error_codes.h"
#include "engine/compiler/dal_statements.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/statements.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

void compile_declare() {
  // DECLARE is not part of the declaration's stream: skip it unrecorded so
  // that the node equals the one of the plain form, line marker included.
  if (current_is(tok::kDeclare)) compile_advance();
  bool global = current_is(tok::kSecondary, sec::kGlobal);
  if (current_is(tok::kProcedure) || (global && compile_peek_is(tok::kProcedure)))
    return compile_procedure();
  bool cursor = current_is(tok::kCursorType) || (global && compile_peek_is(tok::kCursorType));
  compile_stream_restart();
  if (global) compile_expect(tok::kSecondary, sec::kGlobal);
  if (cursor)
    compile_expect(tok::kCursorType);
  else
    compile_type_spec(1);
  for (;;) {
    compile_name(tok::kName);
    if (current_is(tok::kAssign)) {
      compile_accept();
      compile_condition();
    }
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kStatement, attribute_pair(0, 0),
                 cursor ? op::kDeclareCursor : op::kDeclareVariable);
}

int compile_fragment(CompileSession& session, CompileFrame& frame, const char* cursor_name) {
  // The frame may hold text submitted meanwhile; the fragment leaves it alone.
  SubmittedText* pending = frame.text;
  frame.text = nullptr;
  if (compile_begin(session, frame, 1)) emit_node_name_expr(op::kCursorStatusInto, cursor_name);
  compile_end();
  int error = compile_check();
  frame.text = pending;
  return error;
}

}  // namespace brenvox
