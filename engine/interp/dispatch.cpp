#include "engine/interp/dispatch.h"

#include "engine/interp/declarations.h"
#include "engine/interp/neighbours.h"
#include "engine/interp/output_statements.h"
#include "engine/interp/procedures.h"
#include "engine/interp/raise.h"

namespace brenvox {

NodeHandler g_node_kinds[32];
OpcodeHandler g_opcodes[92];

namespace {
// Statements whose run time belongs to libraries that are not part of this
// build yet (declarations and assignment, ERROR, SQL, dictionary and
// connection statements).
std::uintptr_t statement_unavailable() {
  raise_error(err::kNotImplemented);
  return 0;
}
}  // namespace

void init_dispatch_tables() {
  static constexpr NodeHandler kinds[32] = {
      node_statement,          node_jump,           node_jump_unless_true,
      node_case_test,          node_procedure,      node_end,
      node_yield,              node_statement_with_text, node_retry_statement,
      node_loop_statement,     node_push_literal,   node_call,
      node_return,             node_execute,        node_push_variable,
      node_cursor_column,      node_push_name,      node_unary,
      node_binary,             node_discard,        node_cast,
      node_symbol_test,        node_pass_through,   node_current_connection_statement,
      node_sql_statement,      node_local_statement, node_switch_value,
      node_trigger_step,       node_trigger_step,   node_trigger_step,
      node_trigger_step,       node_trigger_step,
  };
  for (int i = 0; i < 32; ++i) g_node_kinds[i] = kinds[i];

  for (int i = 0; i < 92; ++i) g_opcodes[i] = nullptr;
  for (int op = 1; op <= 66; ++op)
    if (op < 7 || op > 12) g_opcodes[op] = sql_statement_unavailable;
  g_opcodes[67] = exec_declare_variables;
  g_opcodes[68] = exec_declare_cursors;
  g_opcodes[69] = exec_undeclare;
  g_opcodes[70] = exec_assign;
  g_opcodes[71] = exec_returning;
  g_opcodes[72] = exec_print;
  g_opcodes[73] = sql_statement_unavailable;  // PRINTROW needs a cursor
  g_opcodes[74] = exec_print_all;
  g_opcodes[75] = exec_printf;
  g_opcodes[76] = exec_print_info;
  g_opcodes[77] = exec_errorctl;
  g_opcodes[78] = exec_printctl;
  g_opcodes[79] = exec_control_parameters;
  g_opcodes[86] = exec_transaction;
  g_opcodes[87] = exec_transaction;
  g_opcodes[88] = exec_transaction;
  g_opcodes[89] = statement_unavailable;  // SUPPRESS INDEX has no run time
  g_opcodes[90] = exec_error;
  install_procedure_hooks();
}

}  // namespace brenvox
