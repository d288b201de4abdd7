// EXECUTE: a script file, a program text run here, or a text for a
// dataserver. The statement keeps its tokens with one value placeholder for
// the file name, the folder and the text; its handler reads them again.
#include "engine/src/client/compile_errors.h"
#include "engine/src/client/expr.h"
#include "engine/src/client/keywords.h"
#include "engine/src/client/newcomp.h"
#include "engine/src/client/statements.h"

namespace brenvox {

namespace {

constexpr std::uint8_t kOpFile = 0, kOpText = 1, kOpFrom = 2;

void compile_optional_dbms() {
  if (!current_is(tok::kIn)) return;
  compile_accept();
  compile_dbms_name();
}

}  // namespace

void compile_execute() {
  compile_expect(tok::kExecute);
  std::uint8_t opcode = kOpText;
  if (current_is(tok::kFile)) {
    compile_accept();
    compile_condition();
    if (current_is(tok::kIn) || current_is(tok::kLocation)) {
      if (current_is(tok::kIn)) compile_accept();
      compile_expect(tok::kLocation);
      compile_condition();
    }
    opcode = kOpFile;
  } else if (current_is(tok::kFrom)) {
    compile_accept();
    compile_condition();
    opcode = kOpFrom;
  } else if (current_is(tok::kImmediate)) {
    compile_accept();
    compile_condition();
    compile_optional_dbms();
  } else if (current_is(tok::kProcedure)) {
    compile_error(err::kNotImplemented, current_token().line);
    return;
  } else {
    compile_optional_dbms();
    compile_condition();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kExecute, 0, opcode);
}

}  // namespace brenvox
