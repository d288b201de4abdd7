// The trigger program: a list of step nodes in a frame of its own, sharing
// one TriggerProgram that holds the statement, the table and its row
// layout. Each step that asks the dataserver queues its request and the
// interpreter goes on at the next step once the reply is in, so the
// program reads like straight DAL: select the rows before, run the change,
// select the rows after, call the procedure.
//
// The rows after an UPDATE or INSERT are read back from the dataserver by
// their primary key, so that the procedure sees what was stored (defaults,
// conversions, the server's own rules), not what the client meant to store.
// Only a table without a primary key, an UPDATE that changes the key or
// more rows than are read back by key, or an inserted row whose key was not
// given fall back to the client's own computation of the new rows.
#include "engine/sql/trigger_program.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/nodes.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/cursors/cursor_exchange.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/cursors/remote_long_values.h"
#include "engine/dictionary/session_databases.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/sql/change_conditions.h"
#include "engine/sql/change_statements.h"
#include "engine/sql/node_allocator.h"
#include "engine/sql/select_handler.h"
#include "engine/sql/statement_hooks.h"
#include "engine/sql/trigger_queries.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/record_codec.h"

namespace brenvox {

using namespace running;

namespace {

// The generated frame's cursors.
constexpr const char* kBefore = "$$$before$$$";  // the rows before the change
constexpr const char* kAfter = "$$$after$$$";    // the rows after it
constexpr const char* kSource = "$$$tmp$$$";     // the rows an INSERT ... SELECT inserts

// Procedure name prefixes by operation.
constexpr const char* kOnInsert = "on_insert_";
constexpr const char* kOnUpdate = "on_update_";
constexpr const char* kOnDelete = "on_delete_";

// The program's steps, one per node (the node's opcode).
enum Step : std::uint8_t {
  kBegin,          // BEGIN on the connection
  kSelectBefore,   // the statement's rows into kBefore
  kEmptyBefore,    // kBefore with no rows
  kSelectSource,   // the INSERT's query into kSource
  kNextSourceRow,  // the next kSource row, or on to the loop's exit
  kBuildInsert,    // the INSERT of that row
  kChange,         // the UPDATE, DELETE or INSERT itself
  kSelectAfter,    // the changed rows into kAfter
  kEmptyAfter,     // kAfter with no rows
  kReadBefore,     // kBefore read to its end
  kReadAfter,      // kAfter read to its end
  kReadSource,     // kSource read to its end
  kCall,           // the procedure with (kBefore, kAfter)
  kLoopBack,       // back to kNextSourceRow
  kCommit,         // COMMIT on the connection
  kRelease,        // the frame's cursors let go
};

struct TriggerProgram {
  std::uint32_t shares = 0;
  std::string procedure;
  std::string alias;  // the table's database
  sql::CatalogTable table;
  std::vector<ColumnDescriptor> columns;  // the table's row layout
  std::uint32_t row_size = 0;
  StatementRecord statement;  // the change; for INSERT ... SELECT, the current row's INSERT
  std::unique_ptr<OptimizerNode> condition;  // the rows an UPDATE or DELETE changes; null: all
  std::vector<std::uint8_t> inserted_row;    // the row of the current INSERT, not encoded
  std::unique_ptr<ExprHolder> source;        // INSERT ... SELECT: its query
  std::vector<std::uint16_t> targets;        // and its target columns
  std::string returning;  // INSERT ... RETURNING: its cursor symbol's name
  StatementNode* loop_head = nullptr;
  StatementNode* loop_exit = nullptr;
};

void release_share(std::uintptr_t operand) {
  auto* program = reinterpret_cast<TriggerProgram*>(operand);
  if (program && --program->shares == 0) delete program;
}

std::uint8_t change_kind(const StatementRecord& statement) {
  if (std::holds_alternative<UpdateStatement>(statement)) return op::kUpdate;
  if (std::holds_alternative<DeleteStatement>(statement)) return op::kDelete;
  return op::kInsert;
}

TriggerProgram& program_of(const StatementNode* n) { return *reinterpret_cast<TriggerProgram*>(n->a); }

// The table's database, still open under its alias; null after raising.
OpenDatabaseEntry* program_database(const TriggerProgram& p) {
  OpenDatabaseEntry* database = find_database_by_alias(p.alias.c_str());
  if (!database || !database->connection) raise_error_text(err::kDatabaseAliasUnknown, p.alias.c_str());
  return database && database->connection ? database : nullptr;
}

// A cursor of the frame with the given rows, complete and scrolling.
bool attach_local_rows(const TriggerProgram& p, const char* name, const std::vector<std::vector<std::uint8_t>>& rows) {
  SymbolRecord* symbol = cursor_symbol_for(name);
  if (!symbol) return false;
  if (symbol->cursor) cursor_close(symbol, true);
  ErrorCode error = 0;
  CursorState* cursor = cursor_new_local(p.columns, p.row_size, rows, &error);
  if (!cursor) {
    raise_error(error);
    return false;
  }
  cursor_attach(symbol, cursor);
  return true;
}

CursorState* frame_cursor(const char* name) {
  SymbolRecord* symbol = symbol_find(false, name);
  return symbol && (symbol->kind & kSymCursor) ? cursor_from_handle(symbol->cursor) : nullptr;
}

// Every row of a cursor that holds them all, in order; the cursor is left
// before its first row.
std::vector<std::vector<std::uint8_t>> rows_of(CursorState* cursor) {
  std::vector<std::vector<std::uint8_t>> rows;
  for (MoveResult r = cursor_first(cursor); r == kMoveOnRow; r = cursor_next(cursor)) {
    ErrorCode error = 0;
    const std::uint8_t* row = cursor_current_row(cursor, &error);
    if (!row) break;
    rows.emplace_back(row, row + cursor->row_length);
  }
  cursor_absolute(cursor, 0);
  return rows;
}

bool select_rows(const TriggerProgram& p, const char* name, std::unique_ptr<OptimizerNode> condition) {
  OpenDatabaseEntry* database = program_database(p);
  SymbolRecord* symbol = database ? cursor_symbol_for(name) : nullptr;
  if (!symbol) return false;
  sql::CompiledSelect select = sql::select_table_rows(p.table, std::move(condition));
  return select_into_cursor(symbol, database, select);
}

// The value of an UPDATE's SET tree for one row of the rows before.
ValueRecord* evaluate(const OptimizerNode& n, const CursorState& before, const std::uint8_t* row) {
  switch (n.kind) {
    case ValueKind::column:
      return row_column_value(before.columns[n.column - 1], row);
    case ValueKind::literal: {
      ValueRecord* v = n.is_null ? value_new_null(n.type) : value_new(n.type);
      if (v && !n.is_null) std::memcpy(v->data(), n.value.data(), std::min<std::size_t>(n.value.size(), v->length()));
      return v;
    }
    case ValueKind::op:
      if (n.operands.size() == 1) {
        ValueRecord* operand = evaluate(*n.operands[0], before, row);
        return operand ? literal_unary_op(n.op, operand) : nullptr;
      }
      if (n.operands.size() == 2) {
        ValueRecord* left = evaluate(*n.operands[0], before, row);
        if (!left) return nullptr;
        ValueRecord* right = evaluate(*n.operands[1], before, row);
        if (!right) {
          value_release(left);
          return nullptr;
        }
        return literal_binary_op(n.op, left, right);
      }
      break;
    case ValueKind::conversion: {
      ValueRecord* operand = n.operands.empty() ? nullptr : evaluate(*n.operands[0], before, row);
      return operand ? value_convert(n.type, operand) : nullptr;
    }
    default:
      break;
  }
  raise_error(err::kOperationNotOnType);
  return nullptr;
}

// The rows after an UPDATE as the client computes them: the rows before
// with each SET value applied.
bool compute_updated_rows(const TriggerProgram& p, CursorState* before) {
  const auto& update = std::get<UpdateStatement>(p.statement);
  std::vector<std::vector<std::uint8_t>> rows = rows_of(before);
  for (std::vector<std::uint8_t>& row : rows) {
    // Every value comes from the row as it was before.
    const std::vector<std::uint8_t> old = row;
    for (const SetEntry& set : update.sets) {
      ValueRecord* value = evaluate(*set.value, *before, old.data());
      if (!value || !store_row_value(*before, row.data(), set.column - 1u, value)) return false;
    }
  }
  return attach_local_rows(p, kAfter, rows);
}

bool key_changed(const TriggerProgram& p) {
  for (const SetEntry& set : std::get<UpdateStatement>(p.statement).sets)
    for (std::uint16_t position : p.table.primary_key)
      if (set.column == position) return true;
  return false;
}

// The rows after the change, read back by key where the key finds them.
bool select_after(TriggerProgram& p) {
  std::vector<sql::KeyValues> keys;
  bool by_key = !p.table.primary_key.empty();
  if (std::holds_alternative<UpdateStatement>(p.statement)) {
    CursorState* before = frame_cursor(kBefore);
    if (!before) return false;
    by_key = by_key && !key_changed(p) && before->rows_received <= std::int64_t{sql::kMaxRowsReadByKey};
    if (by_key)
      for (const std::vector<std::uint8_t>& row : rows_of(before)) {
        keys.push_back(sql::row_key_values(p.table, p.columns, row.data()));
        by_key = by_key && !keys.back().empty();
      }
    if (!by_key) return compute_updated_rows(p, before);
  } else {
    if (by_key) keys.push_back(sql::row_key_values(p.table, p.columns, p.inserted_row.data()));
    if (!by_key || keys.back().empty()) {
      // The row as the client built it; a column not given shows as NULL.
      std::vector<std::uint8_t> row(p.inserted_row.begin(), p.inserted_row.begin() + p.row_size);
      for (const ColumnDescriptor& column : p.columns)
        if (row[column.null_offset] == sql::kNotGiven) row[column.null_offset] = sql::kNullIndicator;
      return attach_local_rows(p, kAfter, {row});
    }
  }
  if (keys.empty()) return attach_local_rows(p, kAfter, {});
  return select_rows(p, kAfter, sql::key_match_condition(p.table, std::move(keys)));
}

// Reads the named cursor to its end: the node again while a page is asked.
StatementNode* read_to_end(StatementNode* n, const char* name) {
  SymbolRecord* symbol = symbol_find(false, name);
  CursorState* cursor = symbol ? cursor_from_handle(symbol->cursor) : nullptr;
  if (!cursor || cursor->complete) return n->next;
  const FetchPage f = request_fetch_page(symbol);
  if (f == kFetchAsked) return n;
  if (f == kFetchNothingToAsk) cursor_mark_complete(cursor);
  return n->next;
}

bool queue_change(TriggerProgram& p) {
  OpenDatabaseEntry* database = program_database(p);
  if (!database) return false;
  const auto* row = std::get_if<InsertRowStatement>(&p.statement);
  SymbolRecord* returning = nullptr;
  if (row && !row->returning.empty() && !(returning = symbol_find(false, p.returning.c_str()))) {
    raise_error_text(err::kNoSuchSymbol, p.returning.c_str());
    return false;
  }
  const CursorState* cursor = returning ? cursor_from_handle(returning->cursor) : nullptr;
  const std::uint32_t row_length = cursor ? cursor->row_length : row ? row->stored_length : 0;
  return queue_statement_request(database->connection, database->database_number, p.statement,
                                 request_size_for_kind(change_kind(p.statement), row_length), returning);
}

// A source row's value converted to its target column's type; a long
// value is placed on the database first, as an ordinary INSERT places it,
// since a conversion can leave it local. Null after raising.
ValueRecord* column_value_placed(const OpenDatabaseEntry* database, const ColumnDescriptor& column,
                                 ValueRecord* value) {
  ValueRecord* converted = value ? value_convert(column.type, value) : nullptr;
  const unsigned storage = converted ? converted->storage() : 0;
  if (!converted || converted->null || (storage != SC_LONGBIN && storage != SC_LONGCHAR)) return converted;
  wire::ErrorOrigin origin;
  if (const ErrorCode failed = blob_upload(database, converted->data(), &origin)) {
    value_release(converted);
    raise_error(failed);
    return nullptr;
  }
  return converted;
}

// The INSERT of the source cursor's current row into the target columns.
bool build_insert(TriggerProgram& p) {
  CursorState* source = frame_cursor(kSource);
  const OpenDatabaseEntry* database = source ? program_database(p) : nullptr;
  InsertRowStatement insert;
  std::vector<ColumnDescriptor> columns;
  if (!database || !sql::insert_row_node(p.table, columns, insert)) return false;
  for (std::size_t j = 0; j < p.targets.size(); ++j) {
    const ColumnDescriptor& column = columns[p.targets[j] - 1u];
    // Read as a cursor column, a long value names the open database it
    // came from, so one already kept there is not sent again.
    ValueRecord* value =
        column_value_placed(database, column, cursor_column_value(source, static_cast<std::uint32_t>(j)));
    if (!value) return false;
    const bool stored = sql::insert_fill_column(insert.row, column, value);
    value_release(value);
    if (!stored) return false;
  }
  p.inserted_row = insert.row;
  if (!sql::insert_finish_row(insert, columns, database->connection->swap_bytes)) return false;
  p.statement = std::move(insert);
  return true;
}

StatementNode* call_procedure(StatementNode* n, const TriggerProgram& p) {
  SymbolRecord* procedure = symbol_find(false, p.procedure.c_str());
  SymbolRecord* before = cursor_symbol_for(kBefore);
  SymbolRecord* after = before ? cursor_symbol_for(kAfter) : nullptr;
  if (!is_dal_procedure(procedure)) {
    raise_error_text(err::kNoSuchSymbol, p.procedure.c_str());
    return n->next;
  }
  if (!after) return n->next;
  argument_push(symbol_value(before));
  argument_push(symbol_value(after));
  return call_dal_procedure(procedure, n, 2);
}

void transaction_step(const TriggerProgram& p, std::uint8_t opcode) {
  if (OpenDatabaseEntry* database = program_database(p)) queue_transaction_request(database->connection, opcode);
}

void release_cursors() {
  for (const char* name : {kBefore, kAfter, kSource}) {
    SymbolRecord* symbol = symbol_find(false, name);
    if (symbol && (symbol->kind & kSymCursor) && symbol->cursor) cursor_close(symbol, true);
  }
}

// Builds the step list into the frame.
class StepList {
 public:
  StepList(TriggerProgram* program, std::uint16_t line) : program_(program), line_(line) {}
  // Unfinished steps release their shares, the last one the program.
  ~StepList() {
    if (first_) node_list_free(first_);
    else if (!finished_) delete program_;
  }
  StepList(const StepList&) = delete;
  StepList& operator=(const StepList&) = delete;

  StatementNode* add(Step step) {
    StatementNode* n = append(node::kTriggerStep);
    if (!n) return nullptr;
    n->opcode = step;
    n->a = reinterpret_cast<std::uintptr_t>(program_);
    ++program_->shares;
    return n;
  }
  // The list with its end node, now the caller's; null when memory ran out.
  StatementNode* finish() {
    if (failed_ || !append(node::kEnd)) return nullptr;
    StatementNode* first = first_;
    first_ = nullptr;
    finished_ = true;
    return first;
  }

 private:
  StatementNode* append(std::uint8_t kind) {
    StatementNode* n = failed_ ? nullptr : node_new(line_);
    if (!n) {
      failed_ = true;
      return nullptr;
    }
    n->kind = kind;
    (last_ ? last_->next : first_) = n;
    last_ = n;
    return n;
  }

  TriggerProgram* program_;
  std::uint16_t line_;
  StatementNode* first_ = nullptr;
  StatementNode* last_ = nullptr;
  bool failed_ = false;
  bool finished_ = false;
};

// The condition of an UPDATE's or DELETE's WHERE (null: every row), copied.
template <typename Change>
bool copy_condition(const Change& change, std::unique_ptr<OptimizerNode>& out) {
  if (change.all_rows || !change.where || !change.where->plan) return true;
  sql::NodeAllocator nodes;
  const ErrorCode failed = sql::copy_change_condition(nodes, out, *change.where);
  if (failed) raise_error(failed);
  return failed == 0;
}

void add_body(StepList& steps, TriggerProgram& p) {
  if (std::holds_alternative<UpdateStatement>(p.statement) || std::holds_alternative<DeleteStatement>(p.statement)) {
    steps.add(kSelectBefore);
    steps.add(kReadBefore);
    steps.add(kChange);
    if (std::holds_alternative<UpdateStatement>(p.statement)) {
      steps.add(kSelectAfter);
      steps.add(kReadAfter);
    } else {
      steps.add(kEmptyAfter);
    }
    steps.add(kCall);
  } else if (std::holds_alternative<InsertRowStatement>(p.statement)) {
    steps.add(kEmptyBefore);
    steps.add(kChange);
    steps.add(kSelectAfter);
    steps.add(kReadAfter);
    steps.add(kCall);
  } else {
    steps.add(kSelectSource);
    steps.add(kReadSource);
    steps.add(kEmptyBefore);
    p.loop_head = steps.add(kNextSourceRow);
    steps.add(kBuildInsert);
    steps.add(kChange);
    steps.add(kSelectAfter);
    steps.add(kReadAfter);
    steps.add(kCall);
    steps.add(kLoopBack);
  }
}

// Moves what each statement kind needs out of the compiled statement.
bool prepare(TriggerProgram& p) {
  if (auto* update = std::get_if<UpdateStatement>(&p.statement)) return copy_condition(*update, p.condition);
  if (auto* remove = std::get_if<DeleteStatement>(&p.statement)) return copy_condition(*remove, p.condition);
  if (auto* row = std::get_if<InsertRowStatement>(&p.statement)) {
    p.inserted_row.assign(p.row_size, sql::kNotGiven);
    auto length = static_cast<std::uint16_t>(p.row_size);
    if (!row->encoded) std::memcpy(p.inserted_row.data(), row->row.data(), p.row_size);
    else if (wire::record_decode(row->row.data(), row->stored_length, p.inserted_row.data(), &length) !=
             err::kOk)
      return false;
    // The statement holds the row in the dataserver's order; the keys read
    // back the inserted rows in ours.
    const OpenDatabaseEntry* database = program_database(p);
    return database && (!database->connection->swap_bytes ||
                        wire::convert_rows(p.inserted_row, p.row_size, p.columns,
                                           wire::PeerOrderCodec(wire::PeerOrderCodec::Direction::to_host)));
  }
  auto& query = std::get<InsertQueryStatement>(p.statement);
  p.source = std::move(query.query);
  p.targets = std::move(query.target_columns);
  return true;
}

}  // namespace

TriggerLookup trigger_lookup(std::uint8_t statement_kind, const sql::CatalogTable& table) {
  const char* prefix = statement_kind == op::kUpdate   ? kOnUpdate
                       : statement_kind == op::kDelete ? kOnDelete
                                                            : kOnInsert;
  TriggerLookup lookup{prefix + table.name};
  if (lookup.name.size() > kNameMax) lookup.name.resize(kNameMax);
  return lookup;
}

SymbolRecord* trigger_procedure(TriggerLookup& lookup) {
  SymbolRecord* procedure = symbol_find_cached(lookup.name.c_str(), lookup.cache);
  return is_dal_procedure(procedure) ? procedure : nullptr;
}

SymbolRecord* trigger_procedure(std::uint8_t statement_kind, const sql::CatalogTable& table) {
  TriggerLookup lookup = trigger_lookup(statement_kind, table);
  return trigger_procedure(lookup);
}

bool emit_trigger_calls(SymbolRecord* procedure, const OpenDatabaseEntry* database, const sql::CatalogTable& table,
                        StatementRecord statement, SymbolRecord* returning) {
  auto* p = new TriggerProgram;
  if (returning) p->returning = returning->name;
  p->procedure = procedure->name;
  p->alias = database->alias;
  p->table = table;
  std::vector<ColumnDescriptor> columns;
  InsertRowStatement layout;
  const std::uint16_t line = statement_line();
  StepList steps(p, line ? line : 1);
  if (!sql::insert_row_node(table, columns, layout)) return false;
  // The local images show the table's column names.
  for (std::size_t i = 0; i < columns.size(); ++i)
    std::snprintf(columns[i].name, sizeof columns[i].name, "%s", table.columns[i].name.c_str());
  p->columns = std::move(columns);
  p->row_size = layout.stored_length;
  p->statement = std::move(statement);
  if (!prepare(*p)) return false;

  const bool own_transaction = !database->connection->in_transaction;
  if (own_transaction) steps.add(kBegin);
  add_body(steps, *p);
  p->loop_exit = own_transaction ? steps.add(kCommit) : nullptr;
  StatementNode* release = steps.add(kRelease);
  if (!p->loop_exit) p->loop_exit = release;
  StatementNode* first = steps.finish();
  if (!first) {
    raise_error(err::kOutOfMemory);
    return false;
  }
  // A trigger whose procedure changes its own table would nest without end.
  if (!may_nest_program()) {
    node_list_free(first);
    raise_error(err::kCallStackOverflow);
    return false;
  }
  if (!push_program_frame("trigger")) {
    node_list_free(first);
    raise_error(err::kOutOfMemory);
    return false;
  }
  ProgramFrame* frame = current_session()->frames;
  frame->compile.first = first;
  frame->first_statement = first;
  return true;
}

StatementNode* node_trigger_step() {
  StatementNode* n = statement_node();
  TriggerProgram& p = program_of(n);
  argument_drop_to_base();
  switch (n->opcode) {
    case kBegin: transaction_step(p, op::kBegin); break;
    case kCommit: transaction_step(p, op::kCommit); break;
    case kSelectBefore: select_rows(p, kBefore, std::move(p.condition)); break;
    case kEmptyBefore: attach_local_rows(p, kBefore, {}); break;
    case kEmptyAfter: attach_local_rows(p, kAfter, {}); break;
    case kSelectSource: {
      OpenDatabaseEntry* database = program_database(p);
      SymbolRecord* symbol = database ? cursor_symbol_for(kSource) : nullptr;
      if (!symbol) break;
      sql::CompiledSelect select;
      select.record.query = std::move(p.source);
      select.mode = sql::kScrolling;
      select_into_cursor(symbol, database, select);
      break;
    }
    case kReadBefore: return read_to_end(n, kBefore);
    case kReadAfter: return read_to_end(n, kAfter);
    case kReadSource: return read_to_end(n, kSource);
    case kNextSourceRow: {
      CursorState* source = frame_cursor(kSource);
      if (!source || cursor_next(source) != kMoveOnRow) return p.loop_exit;
      break;
    }
    case kBuildInsert:
      if (!build_insert(p)) return p.loop_exit;
      break;
    case kChange: queue_change(p); break;
    case kSelectAfter: select_after(p); break;
    case kCall: return call_procedure(n, p);
    case kLoopBack: return p.loop_head;
    case kRelease: release_cursors(); break;
    default: break;
  }
  return n->next;
}

void install_trigger_hooks() { set_trigger_step_release(release_share); }

}  // namespace brenvox
