// SELECT at run time: the statement's code stream and argument frame go to
// the SQL compiler, a new cursor state takes the result's columns and is
// bound to the statement's cursor, and the client either answers the
// select itself (no tables, or a constant-false condition) or packs it
// into a request to the statement's database, whose row blocks arrive
// into that cursor.
#include "engine/sql/select_handler.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_exchange.h"
#include "engine/cursors/cursor_state.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/sql/dictionary_access_facts.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/kept_statements.h"
#include "engine/sql/optimizer_switch.h"
#include "engine/sql/plan_dump.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/select_statement.h"
#include "engine/sql/statement_hooks.h"
#include "engine/values/format_params.h"
#include "engine/values/session_formats_of.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/session_formats.h"

namespace brenvox {

using namespace running;

const ValueRecord* sql_variable_value(const char* name) {
  SymbolRecord* symbol = symbol_find(false, name);
  if (!symbol || (symbol->kind & (kSymCursor | kSymRoutineKinds))) return nullptr;
  return symbol->value;
}

namespace {

// What the dataserver needs to convert in a query as this session does;
// the bytes are made again only when the formats change.
const std::vector<std::uint8_t>& session_formats_trailer() {
  wire::SessionFormats s = session_formats_of(running_format());
  thread_local std::optional<wire::SessionFormats> last;
  thread_local std::vector<std::uint8_t> bytes;
  if (!last || !(*last == s)) {
    bytes = wire::session_formats_bytes(s);
    last = std::move(s);
  }
  return bytes;
}

}  // namespace

bool queue_statement_request(DbmsConnection* connection, std::uint32_t database_id, StatementRecord& statement,
                  std::uint32_t reply_size, SymbolRecord* symbol) {
  const std::uint32_t packed =
      wire::pack_statement(statement, wire::kMessageBaseAddress, wire::host_order(), nullptr, 0);
  static const std::vector<std::uint8_t> no_trailer;
  const std::vector<std::uint8_t>& trailer =
      connection && connection->revision >= wire::kSessionFormatsRevision ? session_formats_trailer() : no_trailer;
  const auto length = static_cast<std::uint32_t>(packed + trailer.size());
  auto* message = static_cast<std::uint8_t*>(std::calloc(1, length));
  if (!message) {
    value_raise(err::kOutOfMemory);
    return false;
  }
  wire::pack_statement(statement, wire::kMessageBaseAddress, wire::host_order(), message, packed);
  if (!trailer.empty()) {
    std::memcpy(message + packed, trailer.data(), trailer.size());
    message[wire::kRequestSessionFormatsFlagOffset] = wire::kSessionFormatsAttached;
  }
  wire::store_u32(message + wire::kRequestLengthOffset, length, wire::host_order());
  message[wire::kRequestFormOffset] = request_form::kPackedTree;
  // The exchange raises its own failures; a request queued behind another
  // goes out when that one is answered.
  SessionRecord* session = current_session();
  const RequestRecord* tail_before = session->request_tail;
  const int sent = request_queue_statement(connection, message, reply_size, symbol);
  RequestRecord* queued = session->request_tail;
  if (!queued || queued == tail_before || queued->request != message) return false;
  queued->database_id = database_id;
  return sent || session->request_head != queued;
}

namespace {

// Binds a new cursor state with the result's columns to the symbol, in
// place of its previous cursor. Null after raising.
CursorState* open_select_cursor(SymbolRecord* symbol, const OpenDatabaseEntry* database, sql::CompiledSelect& select) {
  if (symbol->cursor) cursor_close(symbol, true);
  CursorState* cursor = database ? cursor_new(database->database_number, database->connection) : cursor_new();
  if (!cursor) return nullptr;
  ResultDescription& result = *select.record.query->result;
  std::shared_ptr<const std::vector<std::uint32_t>> hashes = std::move(result.name_hashes);
  const ErrorCode refused = cursor_set_layout(cursor, std::move(result.columns), result.row_size, result.hidden);
  select.record.query->result.reset();
  if (refused) {
    cursor_state_free(cursor);
    value_raise(refused);
    return nullptr;
  }
  if (hashes && hashes->size() == cursor->visible_columns()) cursor->name_hashes = std::move(hashes);
  cursor->mode = select.mode;
  cursor->update_list = std::move(select.update_list);
  // No limit (-1) travels as the largest count; a limit of 0 as 1.
  select.record.row_limit = cursor->row_limit == 0 ? 1 : static_cast<std::uint32_t>(cursor->row_limit);
  cursor_attach(symbol, cursor);
  symbol->cursor_mode = select.mode;
  cursor_publish_row_count(cursor);
  return cursor;
}

// The one row of a table-less select, or none, held by the cursor.
bool complete_locally(CursorState* cursor, const std::vector<std::uint8_t>& block) {
  if (!block.empty()) {
    ErrorCode error = 0;
    RowBlock* rows = row_block_new(std::span<const std::uint8_t>(block), wire::host_order(), cursor->row_length, &error);
    if (!rows) {
      value_raise(error);
      return false;
    }
    cursor_append_block(cursor, rows);
  }
  if (cursor->rows_received < 0) cursor->rows_received = 0;
  cursor->complete = true;
  cursor_publish_row_count(cursor);
  return true;
}

}  // namespace

TypeWord read_type_at(sql::StatementTokens::Position& at) {
  SessionRecord* s = current_session();
  set_statement_token(at.token);
  s->operand_counter = at.operand;
  const TypeWord type = parse_type_keyword(false);
  at = {statement_token(), s->operand_counter};
  return type;
}

std::uintptr_t exec_select() {
  // The statement's first table sets its database anew.
  SessionRecord* session = current_session();
  session->statement_database = nullptr;
  sql::StatementTokens tokens(
      statement_token(), [](std::uint32_t index) -> const ValueRecord* { return get_argument(index, 1); },
      sql_variable_value, read_type_at);
  sql::DictionaryCatalog catalog;
  sql::SqlCompiler compiler{tokens, &catalog};
  sql::CompiledSelect select;
  if (!sql::compile_select_kept(compiler, catalog, select)) {
    if (catalog.pass_through()) return reinterpret_cast<std::uintptr_t>(catalog.pass_through());
    session->statement_database = nullptr;
    return 0;
  }
  session->operand_counter = tokens.operand_index();

  SymbolRecord* symbol = cursor_symbol_for(select.cursor_name.c_str());
  if (!symbol) return 0;
  select_into_cursor(symbol, catalog.statement_database(), select);
  return 0;
}

bool select_into_cursor(SymbolRecord* symbol, const OpenDatabaseEntry* database, sql::CompiledSelect& select) {
  std::vector<std::uint8_t> block;
  // A kept plan is only made of a query sent whatever its values.
  const sql::LocalAnswer answer =
      select.planned ? sql::LocalAnswer::send : sql::answer_locally(*select.record.query, block);
  if (answer == sql::LocalAnswer::failed) return false;
  // Only what the dataserver answers is optimized, so the local answers
  // (and $rowcnt after them) are the same with the optimizer on and off.
  if (answer == sql::LocalAnswer::send && sql::optimizer_enabled() && !select.planned) {
    sql::KeptPlanning planning(select);
    const sql::DictionaryAccessFacts facts(database);
    if (const ErrorCode code = sql::optimize_select_query(*select.record.query, &facts)) {
      value_raise(code);
      return false;
    }
    planning.keep(select);
  }
  if (answer == sql::LocalAnswer::send) sql::dump_plan_if_asked("select", select.record.query.get());
  DbmsConnection* connection = database ? database->connection : nullptr;
  if (answer == sql::LocalAnswer::send && !connection) {
    value_raise(err::kNoConnection);
    return false;
  }
  const std::uint32_t row_size = select.record.query->result->row_size;
  CursorState* cursor = open_select_cursor(symbol, database, select);
  if (!cursor) return false;
  bool ok = true;
  if (answer == sql::LocalAnswer::send) {
    const std::uint32_t reply_size = request_size_for_kind(op::kSelect, row_size);
    select.record.reply_size = reply_size - wire::kMessageTransportBytes;
    StatementRecord statement{std::move(select.record)};
    ok = queue_statement_request(connection, database->database_number, statement, reply_size, symbol);
  } else {
    ok = complete_locally(cursor, block);
  }
  if (!ok) {
    cursor_close(symbol, false);
    return false;
  }
  cursor_publish_column_count(cursor);
  return true;
}

}  // namespace brenvox
