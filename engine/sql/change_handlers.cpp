// UPDATE, DELETE and INSERT at run time: compiled from the statement's
// code stream and argument frame, packed and queued like a SELECT; the
// reply's count of rows lands in $rowsaffected, the row of an INSERT ...
// RETURNING in its cursor. A table with a trigger procedure hands the
// statement to its trigger program instead.
#include "engine/sql/change_handlers.h"

#include <cstdio>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_exchange.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_state.h"
#include "engine/cursors/remote_long_values.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/engine_state.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/sql/change_statements.h"
#include "engine/sql/dictionary_access_facts.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/kept_long_conversions.h"
#include "engine/sql/kept_inserts.h"
#include "engine/sql/kept_statements.h"
#include "engine/sql/optimizer_switch.h"
#include "engine/sql/plan_dump.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/select_handler.h"
#include "engine/sql/statement_hooks.h"
#include "engine/sql/trigger_program.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/statement_records.h"

namespace brenvox {

using namespace running;

namespace {

// The active cursor of WHERE CURRENT OF.
CursorState* active_cursor_named(const char* name) {
  SymbolRecord* symbol = find_cursor_symbol(name);
  return symbol ? active_cursor(symbol) : nullptr;
}

// The cursor of INSERT ... RETURNING, bound to its symbol in place of its
// previous cursor, laid out for the returned columns; null after raising.
SymbolRecord* returning_cursor(const sql::SqlCompiler& c, const InsertRowStatement& row,
                               const OpenDatabaseEntry* database) {
  SymbolRecord* symbol = cursor_symbol_for(c.returning_cursor.c_str());
  if (!symbol) return nullptr;
  std::vector<ColumnDescriptor> columns;
  for (std::uint16_t position : row.returning) {
    const sql::CatalogColumn& column = c.change_target->columns[position - 1u];
    ColumnDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", column.name.c_str());
    descriptor.type = column.type;
    columns.push_back(descriptor);
  }
  const std::uint32_t row_length = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
  if (symbol->cursor) cursor_close(symbol, true);
  CursorState* cursor = cursor_new(database->database_number, database->connection);
  if (!cursor) return nullptr;
  if (const ErrorCode refused = cursor_set_layout(cursor, std::move(columns), row_length, 0)) {
    cursor_state_free(cursor);
    value_raise(refused);
    return nullptr;
  }
  cursor->mode = cursor_mode::kScrolling;
  cursor_attach(symbol, cursor);
  symbol->cursor_mode = cursor_mode::kScrolling;
  cursor_publish_column_count(cursor);
  return symbol;
}

// The row length a one-row INSERT's reply is sized for: the returned row's,
// else the inserted row's; 0 for other statements.
std::uint32_t reply_row_length(const StatementRecord& statement, const SymbolRecord* returning) {
  const auto* row = std::get_if<InsertRowStatement>(&statement);
  if (!row) return 0;
  const CursorState* cursor = returning ? cursor_from_handle(returning->cursor) : nullptr;
  return cursor ? cursor->row_length : row->stored_length;
}

void dump_change_plan(const StatementRecord& statement) {
  if (const auto* update = std::get_if<UpdateStatement>(&statement)) sql::dump_plan_if_asked("update", update->where.get());
  if (const auto* remove = std::get_if<DeleteStatement>(&statement)) sql::dump_plan_if_asked("delete", remove->where.get());
  if (const auto* insert = std::get_if<InsertQueryStatement>(&statement))
    sql::dump_plan_if_asked("insert", insert->query.get());
}

using Compile = bool (*)(sql::SqlCompiler&, sql::DictionaryCatalog&, StatementRecord&);

// What the statement's node does next: run again, or go on.
constexpr std::uintptr_t kRunAgain = 2;

// How a change treats the long values it sends.
// whole_after_segments: the last compile of a change whose values went up
// by segments.
enum class LongValues { by_segment, whole, whole_after_segments };

enum class SegmentStep { sent, none_needed, failed };

// Sends one segment of the first long operand that the statement takes and
// the database does not keep yet; a failure is raised.
SegmentStep send_one_segment(const sql::DictionaryCatalog& catalog, std::uint32_t operands) {
  const OpenDatabaseEntry* database = catalog.statement_database();
  for (std::uint32_t i = 0; i < operands; ++i) {
    ValueRecord* v = get_argument(i, 1);
    if (!v || v->null) continue;
    const unsigned storage = v->storage();
    if ((storage != SC_LONGBIN && storage != SC_LONGCHAR) || !blob_needs_transfer(database, v->data())) continue;
    // One the statement only converts stays here: what goes up is the value
    // made from it.
    if (!catalog.takes_deferred(v->data())) continue;
    wire::ErrorOrigin origin;
    if (const ErrorCode e = blob_transfer_segment(database, v->data(), &origin)) {
      value_raise(e);
      return SegmentStep::failed;
    }
    return SegmentStep::sent;
  }
  return SegmentStep::none_needed;
}

std::uintptr_t run_change(std::uint8_t kind, Compile compile, LongValues long_values = LongValues::whole) {
  set_rows_affected(0);
  sql::StatementTokens tokens(
      statement_token(), [](std::uint32_t index) -> const ValueRecord* { return get_argument(index, 1); },
      sql_variable_value, read_type_at);
  sql::DictionaryCatalog catalog;
  SessionRecord* session = current_session();
  if (long_values != LongValues::whole) catalog.use_kept_conversions();
  if (long_values == LongValues::by_segment) {
    catalog.defer_long_values();
    // The node being run: the session's own node is where its slice began,
    // an operand before this statement on the first run.
    sql::converted_long_values_attach(session, engine().interp.node);
  }
  sql::SqlCompiler compiler{tokens, &catalog};
  StatementRecord statement;
  if (!compile(compiler, catalog, statement)) {
    if (long_values == LongValues::by_segment) sql::converted_long_values_drop(session);
    return reinterpret_cast<std::uintptr_t>(catalog.pass_through());
  }
  current_session()->operand_counter = tokens.operand_index();
  if (catalog.long_values_deferred()) {
    // The operands' long values go up one segment per run of the
    // statement, so that a large one does not hold the session until it
    // is all sent, and then those the statement made by converting an
    // operand; the statement compiles again once they are there.
    switch (send_one_segment(catalog, tokens.operand_index())) {
      case SegmentStep::sent: return kRunAgain;
      case SegmentStep::failed: sql::converted_long_values_drop(session); return 0;
      case SegmentStep::none_needed: break;
    }
    switch (sql::send_converted_segment(session, catalog.statement_database())) {
      case sql::KeptSegment::sent: return kRunAgain;
      case sql::KeptSegment::failed: sql::converted_long_values_drop(session); return 0;
      case sql::KeptSegment::none_needed: break;
    }
    const std::uintptr_t done = run_change(kind, compile, LongValues::whole_after_segments);
    sql::converted_long_values_drop(session);
    return done;
  }
  // Every value was there already: this compile's rows hold them.
  if (long_values == LongValues::by_segment) sql::converted_long_values_drop(session);
  const OpenDatabaseEntry* database = catalog.statement_database();
  // A one-row INSERT has nothing to optimize: the switch is not read for it.
  if (!std::holds_alternative<InsertRowStatement>(statement) && sql::optimizer_enabled()) {
    const sql::DictionaryAccessFacts facts(database);
    if (const ErrorCode code = sql::optimize_statement(statement, &facts)) {
      value_raise(code);
      return 0;
    }
  }
  dump_change_plan(statement);
  if (!database || !database->connection) {
    value_raise(err::kNoConnection);
    return 0;
  }
  SymbolRecord* returning = nullptr;
  if (const auto* row = std::get_if<InsertRowStatement>(&statement); row && !row->returning.empty())
    if (!(returning = returning_cursor(compiler, *row, database))) return 0;
  SymbolRecord* trigger = compiler.trigger_lookup ? trigger_procedure(*compiler.trigger_lookup)
                                                  : trigger_procedure(kind, *compiler.change_target);
  if (trigger)
    return emit_trigger_calls(trigger, database, *compiler.change_target, std::move(statement), returning)
               ? kStatementInFrame
               : 0;
  const std::uint32_t reply_size = request_size_for_kind(kind, reply_row_length(statement, returning));
  if (!queue_statement_request(database->connection, database->database_number, statement, reply_size, returning) &&
      returning)
    cursor_close(returning, false);
  return 0;
}

}  // namespace

std::uintptr_t exec_update() {
  return run_change(
      op::kUpdate,
      [](sql::SqlCompiler& c, sql::DictionaryCatalog& catalog, StatementRecord& out) {
        UpdateStatement update;
        if (!sql::compile_update_kept(c, catalog, active_cursor_named, update)) return false;
        out = std::move(update);
        return true;
      },
      LongValues::by_segment);
}

std::uintptr_t exec_delete() {
  return run_change(op::kDelete, [](sql::SqlCompiler& c, sql::DictionaryCatalog& catalog, StatementRecord& out) {
    DeleteStatement remove;
    if (!sql::compile_delete_kept(c, catalog, active_cursor_named, remove)) return false;
    out = std::move(remove);
    return true;
  });
}

std::uintptr_t exec_insert() { return run_change(op::kInsert, sql::compile_insert_kept, LongValues::by_segment); }

}  // namespace brenvox
