// UPDATE, DELETE and INSERT at run time: compiled from the statement's
// code stream and argument frame, packed and queued like a SELECT, but
// with no cursor; the reply's count of rows lands in $rowsaffected.
#include "engine/interp/change_handlers.h"

#include <functional>

#include "engine/interp/arguments.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/interp.h"
#include "engine/interp/select_handler.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/sql/change_statements.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/optimizer_switch.h"
#include "engine/sql/plan_dump.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/sql_errors.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/statement_records.h"

namespace brenvox {
namespace {


// The active cursor of WHERE CURRENT OF.
CursorState* active_cursor_named(const char* name) {
  // Both lookups raise their own error, so a null result means that the error is already raised:
  // unknown name, not a cursor, or not active.
  SymbolRecord* symbol = find_cursor_symbol(name);
  return symbol ? active_cursor(symbol) : nullptr;
}

// The row length a one-row INSERT's reply is sized for; 0 otherwise.
std::uint32_t inserted_row_length(const StatementRecord& statement) {
  const auto* row = std::get_if<InsertRowStatement>(&statement);
  return row ? row->stored_length : 0;
}

// The record holds one kind of statement at a time, so at most one of these tests succeeds. A
// one-row INSERT matches none and dumps nothing.
void dump_change_plan(const StatementRecord& statement) {
  if (const auto* update = std::get_if<UpdateStatement>(&statement)) sql::dump_plan_if_asked("update", update->where.get());
  if (const auto* remove = std::get_if<DeleteStatement>(&statement)) sql::dump_plan_if_asked("delete", remove->where.get());
  if (const auto* insert = std::get_if<InsertQueryStatement>(&statement))
    sql::dump_plan_if_asked("insert", insert->query.get());
}

using Compile = std::function<bool(sql::SqlCompiler&, StatementRecord&)>;

// Compiles, optimizes if enabled, dumps the plan if asked and queues the request. It returns
// without waiting for the reply. When compiling gives false, the answer is the catalog's
// pass_through value instead of 0.
std::uintptr_t run_change(std::uint8_t kind, const Compile& compile) {
  // Cleared first, so a statement that fails before it is queued does not leave the count of an
  // earlier one.
  set_rows_affected(0);
  // Arguments are read with keep 1, so they are lent to the compiler and stay on the stack.
  sql::StatementTokens tokens(
      g_interp.token, [](std::uint32_t index) -> const ValueRecord* { return get_argument(index, 1); },
      sql_variable_value);
  sql::DictionaryCatalog catalog;
  sql::SqlCompiler compiler{tokens, &catalog};
  StatementRecord statement;
  if (!compile(compiler, statement)) return reinterpret_cast<std::uintptr_t>(catalog.pass_through());
  // Stored only after a successful compile; otherwise the session's counter keeps its earlier
  // value.
  current_session()->operand_counter = tokens.operand_index();
  if (sql::optimizer_enabled()) {
    // The optimizer works on the statement in place and before the dump, so the dumped plan is the
    // one that is sent.
    if (const ErrorCode code = sql::optimize_statement(statement)) {
      value_raise(code);
      return 0;
    }
  }
  dump_change_plan(statement);
  // Asked only after compiling, since the compiler works through this catalog and the database
  // belongs to the statement it compiled.
  const OpenDatabaseEntry* database = catalog.statement_database();
  if (!database || !database->connection) {
    value_raise(sql::sql_code::kNoConnection);
    return 0;
  }
  const std::uint32_t reply_size = request_size_for_kind(kind, inserted_row_length(statement));
  queue_statement_request(database->connection, database->database_number, statement, reply_size, nullptr);
  return 0;
}

}  // namespace

std::uintptr_t exec_update() {
  return run_change(kUpdateStatement, [](sql::SqlCompiler& c, StatementRecord& out) {
    // Compiled into a local first and moved out only on success, so a failed compile leaves the
    // caller's record as it was.
    UpdateStatement update;
    if (!sql::compile_update_statement(c, active_cursor_named, update)) return false;
    out = std::move(update);
    return true;
  });
}

std::uintptr_t exec_delete() {
  return run_change(kDeleteStatement, [](sql::SqlCompiler& c, StatementRecord& out) {
    DeleteStatement remove;
    if (!sql::compile_delete_statement(c, active_cursor_named, remove)) return false;
    out = std::move(remove);
    return true;
  });
}

// INSERT needs no wrapper: its compile function fills the general record itself, which can hold
// either the one-row or the query form.
std::uintptr_t exec_insert() { return run_change(kInsertStatement, sql::compile_insert_statement); }

}  // namespace brenvox
