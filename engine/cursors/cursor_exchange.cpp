// Rows replies into cursors, and page fetches out of them.
#include "engine/cursors/cursor_exchange.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_state.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

constexpr const char* kCurrentCursor = "$cursor";

// The bytes of the block: the reply up to its cursor description.
std::span<const std::uint8_t> block_bytes(const RequestRecord* r, const wire::RowsView& rows) {
  const std::size_t received = std::min(r->reply_length, r->reply_size);
  if (rows.block.description.empty()) return {r->reply, received};
  return {r->reply, static_cast<std::size_t>(rows.block.description.data() - r->reply)};
}

// A statement whose first block was refused is released on the server.
void release_refused(RequestRecord* r, const wire::RowsView& rows) {
  if (!rows.block.header.last && rows.block.header.statement_id && r->connection)
    r->connection->pending_releases.push_back(rows.block.header.statement_id);
}

// A new state for the holder from the reply's description and first block;
// the holder keeps its mode (forward-only when it has none).
ErrorCode new_state_for(SymbolRecord* holder, RequestRecord* r, const wire::RowsView& rows) {
  const wire::DescriptionView& d = rows.description;
  const wire::ByteOrder order = wire::host_order();
  const ByteOrder layout_order = order == wire::ByteOrder::big ? ByteOrder::big : ByteOrder::little;
  std::vector<ColumnDescriptor> columns(d.columns);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (!column_descriptor_read(d.column_bytes.data() + i * kColumnDescriptorSize, kColumnDescriptorSize,
                                layout_order, columns[i]))
      return err::kPageMismatch;
  const std::uint8_t mode = holder->cursor_mode ? holder->cursor_mode : cursor_mode::kForwardOnly;
  cursor_close(holder, true);
  CursorState* c = cursor_new(r->database_id, r->connection);
  if (!c) return 0;  // raised
  ErrorCode error = cursor_set_layout(c, std::move(columns), d.row_length, d.hidden);
  if (d.fetch_reply_size) c->fetch_reply_size = d.fetch_reply_size;
  c->mode = mode;
  c->row_limit = -1;
  if (!error) error = cursor_receive_block(c, block_bytes(r, rows), order);
  if (error) {
    cursor_state_free(c);
    return error;
  }
  cursor_attach(holder, c);
  holder->cursor_mode = mode;
  cursor_publish_column_count(c);
  return 0;
}

std::string description_name(const wire::DescriptionView& d) {
  return std::string(d.name.substr(0, kNameMax));
}

}  // namespace

SymbolRecord* cursor_symbol_for(const char* name) {
  if (!name || !*name) name = kCurrentCursor;
  SymbolRecord* s = symbol_find(false, name);
  if (!s) return symbol_declare_object(false, name, 0);
  if (!(s->kind & kSymCursor)) {
    value_raise(err::kSymbolNotCursor, name);
    return nullptr;
  }
  return s;
}

SymbolRecord* cursor_close_by_name(const char* name) {
  SymbolRecord* s = cursor_symbol_for(name);
  if (s) cursor_close(s, true);
  return s;
}

ErrorCode cursor_receive_rows(RequestRecord* r, const wire::RowsView& rows) {
  auto* target = static_cast<SymbolRecord*>(r->target_cursor);
  CursorState* state = target ? cursor_from_handle(target->cursor) : nullptr;
  ErrorCode error = 0;
  if (!rows.has_description) {
    if (!state) error = err::kNeedDescription;
    else if (rows.block.header.row_count > 0 && rows.block.header.row_length != state->row_length)
      error = err::kPageMismatch;
    else error = cursor_receive_block(state, block_bytes(r, rows), wire::host_order());
    if (error) release_refused(r, rows);
    return error;
  }
  const wire::DescriptionView& d = rows.description;
  const std::string name = description_name(d);
  const bool names_target = target && (name.empty() || compare_nocase(name.c_str(), target->name) == 0);
  if (state && name.empty()) {
    // Which columns are hidden is the client's own knowledge (the query
    // tree does not carry it): the row itself must agree.
    if (d.row_length != state->row_length || d.columns != state->column_count())
      error = err::kPageMismatch;
    else {
      if (d.fetch_reply_size) state->fetch_reply_size = d.fetch_reply_size;
      error = cursor_receive_block(state, block_bytes(r, rows), wire::host_order());
    }
  } else if (state && names_target) {
    return 0;  // a description of the cursor it already has: nothing to take
  } else {
    SymbolRecord* holder = names_target ? target : cursor_symbol_for(name.c_str());
    if (!holder) return 0;  // raised
    error = new_state_for(holder, r, rows);
  }
  if (error) release_refused(r, rows);
  return error;
}

void cursor_page_failed(RequestRecord* r, ErrorCode code) {
  auto* target = static_cast<SymbolRecord*>(r->target_cursor);
  CursorState* c = target ? cursor_from_handle(target->cursor) : nullptr;
  if (!c) return;
  c->page_error = code;
}

FetchPage request_fetch_page(SymbolRecord* symbol) {
  CursorState* c = symbol ? cursor_from_handle(symbol->cursor) : nullptr;
  SessionRecord* s = current_session();
  if (c && c->page_error) {
    // The statement that waited for the failed page runs again when the
    // error is masked: it, and every later one, fails with that error.
    value_raise(c->page_error);
    return kFetchFailed;
  }
  if (!c || !c->connection || !c->statement_id || !s) return kFetchNothingToAsk;
  auto* m = static_cast<std::uint8_t*>(std::calloc(1, kReleaseMessageSize));
  if (!m) {
    value_raise(err::kOutOfMemory);
    return kFetchFailed;
  }
  wire::store_u32(m + wire::kRequestLengthOffset, kReleaseMessageSize, wire::host_order());
  m[wire::kRequestKindOffset] = request_kind::kPageFetch;
  m[wire::kRequestFormOffset] = request_form::kPageFetch;
  std::memcpy(m + kRequestBodyOffset, &c->statement_id, sizeof c->statement_id);  // the server's own order
  const RequestRecord* tail_before = s->request_tail;
  const int sent = request_queue_statement(c->connection, m, c->fetch_reply_size, symbol);
  RequestRecord* queued = s->request_tail;
  if (!queued || queued == tail_before || queued->request != m) return kFetchFailed;
  queued->database_id = c->database_id;
  return sent || s->request_head != queued ? kFetchAsked : kFetchFailed;
}

}  // namespace brenvox
