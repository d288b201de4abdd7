/*
 * Builds the two function tables through which the interpreter runs a compiled program. A node's
 * kind selects a handler in the first table, and a statement's opcode selects one in the second.
 * Handlers take no arguments, so they find their statement in the interpreter's shared state. One
 * start-up function fills both tables and then calls the installers that hand hooks to the
 * procedure, trigger, exchange, SQL and cursor code.
 */
#include "engine/interp/dispatch.h"

#include "engine/interp/cursor_statements.h"
#include "engine/interp/database_statements.h"
#include "engine/interp/dbms_statements.h"
#include "engine/interp/describe_statements.h"
#include "engine/interp/declarations.h"
#include "engine/interp/exchange_hooks.h"
#include "engine/interp/output_statements.h"
#include "engine/interp/procedures.h"
#include "engine/interp/raise.h"
#include "engine/interp/sql_hooks.h"
#include "engine/sql/select_handler.h"
#include "engine/sql/table_maintenance.h"
#include "engine/sql/trigger_program.h"
#include "engine/sql/definition_statements.h"
#include "engine/sql/object_definitions.h"
#include "engine/sql/user_statements.h"
#include "engine/sql/change_handlers.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

// Indexed by a node's kind without a range check: run_general calls g_node_kinds[n->kind]() after
// storing the node and its line in engine().interp, so a kind must stay below 32.
NodeHandler g_node_kinds[32];
OpcodeHandler g_opcodes[op::kCount];

namespace {
// Opcodes with no run time: SUPPRESS INDEX, and the unused numbers among
// the SQL, dictionary and connection statements.
std::uintptr_t statement_unavailable() {
  raise_error(err::kNotImplemented);
  return 0;
}
}  // namespace

// Must finish before the first node runs. Both tables are globals without initialisers, so until
// then they hold null pointers, and run_general does not test for null.
void init_dispatch_tables() {
  // The position is the kind number: node_push_literal stands at index 10, and node_trigger_step
  // serves 27 to 31. An entry inserted in the middle shifts the later kinds, and one left out
  // leaves a null at the end without a compile error.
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

  // The order matters: clear, then placeholders, then the real handlers below. An assignment moved
  // above the placeholder loop would be overwritten by it. A number between kUseDatabase and
  // kDescribeDbms gets no placeholder, so it stays null unless a line below sets it.
  for (OpcodeHandler& h : g_opcodes) h = nullptr;
  // The SQL, dictionary and connection statements (the numbers between the
  // connection and DESCRIBE opcodes are unused).
  for (int code = op::kOpenDbms; code <= op::kEachStep; ++code)
    if (code <= op::kUseDatabase || code >= op::kDescribeDbms) g_opcodes[code] = statement_unavailable;
  g_opcodes[op::kOpenDbms] = exec_open_dbms;
  g_opcodes[op::kCloseDbms] = exec_close_dbms;
  g_opcodes[op::kUseDbms] = exec_use_dbms;
  g_opcodes[op::kOpenDatabase] = exec_open_database;
  g_opcodes[op::kCloseDatabase] = exec_close_database;
  g_opcodes[op::kUseDatabase] = exec_use_database;
  g_opcodes[op::kSelect] = exec_select;
  g_opcodes[op::kUpdate] = exec_update;
  g_opcodes[op::kDelete] = exec_delete;
  g_opcodes[op::kInsert] = exec_insert;
  g_opcodes[op::kDescribeDbms] = exec_describe_dbms;
  g_opcodes[op::kDescribeOpenDbms] = exec_describe_open_dbms;
  // This handler covers zones as well as privileges; exec_describe_database_privileges has no
  // entry of its own in the table.
  g_opcodes[op::kDescribePrivileges] = exec_describe_zones_or_privileges;
  g_opcodes[op::kDescribeDatabases] = exec_describe_databases;
  g_opcodes[op::kDescribeOpenDatabases] = exec_describe_open_databases;
  g_opcodes[op::kDescribeTables] = exec_describe_tables;
  g_opcodes[op::kDescribeColumns] = exec_describe_columns;
  g_opcodes[op::kDescribeColumnPrivileges] = exec_describe_column_privileges;
  g_opcodes[op::kDescribeLinksets] = exec_describe_linksets;
  g_opcodes[op::kComment] = exec_comment;
  g_opcodes[op::kCreateTable] = compile_create_table;
  g_opcodes[op::kAlterTable] = compile_alter_table;
  g_opcodes[op::kReorg] = exec_reorg;
  g_opcodes[op::kBackupTable] = exec_backup_table;
  g_opcodes[op::kCheckTable] = exec_check_table;
  g_opcodes[op::kOpenTable] = exec_open_table;
  g_opcodes[op::kCloseTable] = exec_close_table;
  g_opcodes[op::kCreateDomain] = compile_create_domain;
  g_opcodes[op::kCreateKey] = compile_create_key;
  g_opcodes[op::kCreateIndex] = compile_create_index;
  g_opcodes[op::kRename] = exec_rename;
  // The handler receives no argument, so the opcode is bound as a template argument. Index and
  // template argument must name the same opcode, or one DROP would run as another.
  g_opcodes[op::kDropTable] = exec_drop_statement<op::kDropTable>;
  g_opcodes[op::kDropView] = exec_drop_statement<op::kDropView>;
  g_opcodes[op::kDropDomain] = exec_drop_statement<op::kDropDomain>;
  g_opcodes[op::kDropDefault] = exec_drop_statement<op::kDropDefault>;
  g_opcodes[op::kDropRule] = exec_drop_statement<op::kDropRule>;
  g_opcodes[op::kDropKey] = exec_drop_statement<op::kDropKey>;
  g_opcodes[op::kDropIndex] = exec_drop_statement<op::kDropIndex>;
  g_opcodes[op::kDropVariable] = exec_drop_statement<op::kDropVariable>;
  g_opcodes[op::kDropObject] = exec_drop_statement<op::kDropObject>;
  g_opcodes[op::kCreateDefault] = exec_create_default;
  g_opcodes[op::kCreateRule] = exec_create_rule;
  g_opcodes[op::kCreateView] = exec_create_view;
  g_opcodes[op::kCreateVariable] = exec_create_variable;
  g_opcodes[op::kSetVariable] = exec_set_variable;
  g_opcodes[op::kAddUser] = exec_add_user;
  g_opcodes[op::kAlterUser] = exec_alter_user;
  g_opcodes[op::kRemoveUser] = exec_remove_user;
  // Adding and removing share one handler, which has to tell the direction from the statement
  // itself.
  g_opcodes[op::kAddToGroup] = exec_group_membership;
  g_opcodes[op::kRemoveFromGroup] = exec_group_membership;
  g_opcodes[op::kCreateGroup] = exec_create_group;
  g_opcodes[op::kDropGroup] = exec_drop_group;
  g_opcodes[op::kGrant] = exec_grant;
  g_opcodes[op::kRevoke] = exec_revoke;
  g_opcodes[op::kFetch] = cursor_statement_fetch;
  g_opcodes[op::kDeselect] = cursor_statement_close;
  g_opcodes[op::kEachOpen] = cursor_statement_deactivate;
  g_opcodes[op::kEachStep] = cursor_statement_next;
  g_opcodes[op::kCursorStatus] = cursor_statement_status;
  g_opcodes[op::kCursorStatusInto] = cursor_statement_status_into;
  g_opcodes[op::kDeclareVariable] = exec_declare_variables;
  g_opcodes[op::kDeclareCursor] = exec_declare_cursors;
  g_opcodes[op::kUndeclare] = exec_undeclare;
  // Assignments that a plan stores in place (assign_in_place, step_in_place, assign_stacked) go on
  // to the next node without this handler. A change to what assignment does must therefore be made
  // in both paths.
  g_opcodes[op::kAssign] = exec_assign;
  g_opcodes[op::kReturning] = exec_returning;
  g_opcodes[op::kPrint] = exec_print;
  g_opcodes[op::kPrintRow] = exec_print_row;
  g_opcodes[op::kPrintAll] = exec_print_all;
  g_opcodes[op::kPrintF] = exec_printf;
  g_opcodes[op::kPrintInfo] = exec_print_info;
  g_opcodes[op::kErrorCtl] = exec_errorctl;
  g_opcodes[op::kPrintCtl] = exec_printctl;
  g_opcodes[op::kControlParameters] = exec_control_parameters;
  // COMMIT, ROLLBACK and BEGIN likewise share a handler that must distinguish them itself.
  g_opcodes[op::kCommit] = exec_transaction;
  g_opcodes[op::kRollback] = exec_transaction;
  g_opcodes[op::kBegin] = exec_transaction;
  g_opcodes[op::kSuppressIndex] = statement_unavailable;  // SUPPRESS INDEX has no run time
  g_opcodes[op::kError] = exec_error;
  install_procedure_hooks();
  install_trigger_hooks();
  // Gives the request exchange its pointers for raising errors, finding the current line, waiting
  // for a reply, ending a program, restoring the format and queueing output, so this must precede
  // the first request.
  install_exchange_hooks();
  install_sql_hooks();
  install_cursor_hooks();
}

}  // namespace brenvox
