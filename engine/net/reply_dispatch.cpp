// Reading the reply of the request in progress and acting on its kind.
#include "engine/net/reply_dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/type_word.h"

namespace brenvox {
namespace {

constexpr unsigned kCursorStorage = 30;

ExchangeHooks g_hooks;

// Raises the error through the hook; answers its code.
ErrorCode raise(ErrorCode e, std::int16_t code2, std::int16_t origin, std::string_view t1 = {},
                std::string_view t2 = {}, std::uint16_t line = 0) {
  if (g_hooks.raise) g_hooks.raise(e, code2, origin, line ? line : g_hooks.current_line(), t1, t2);
  return e;
}

ErrorCode raise_word(wire::StatusWord w, std::int16_t origin) {
  return raise(reply_error_code(w), wire::status_high(w), origin);
}

// Hands the reply buffer to the output stream; an inline buffer is copied
// first since the next small reply reuses it.
void queue_output_text(SessionRecord* s, RequestRecord* r, std::uint32_t length) {
  std::uint8_t* buffer = r->reply;
  if (buffer == s->inline_reply) {
    buffer = static_cast<std::uint8_t*>(std::malloc(length));
    if (!buffer) {
      raise(err::kOutOfMemory, 0, kOriginClient);
      return;
    }
    std::memcpy(buffer, r->reply, length);
  } else {
    r->reply = nullptr;  // the output item owns it now
  }
  if (!g_hooks.queue_server_output || !g_hooks.queue_server_output(buffer, length, wire::host_order(), r->database_id))
    std::free(buffer);
}

// Assigns each output value to the program variable of its name.
void assign_output_values(const wire::ServerOutputView& output, wire::ByteOrder order) {
  std::size_t at = 0;
  wire::OutputEntry e;
  for (std::uint16_t i = 0; i < output.count; ++i) {
    if (!wire::read_output_entry(output.entries, output.form, at, order, &e, &at)) return;
    const TypeWord type = make_type_word(e.type_number, e.length, e.scale);
    // Cursor values need the cursor layer, which takes them from here.
    if (type_storage(type) == kCursorStorage) {
      raise(err::kNotImplemented, 0, kOriginClient);
      return;
    }
    ErrorCode error = 0;
    ValueRecord* v = output_entry_value(e, &error);
    if (!v) {
      raise(error, 0, kOriginClient);
      return;
    }
    const std::string name(e.name);
    if (!symbol_assign(false, name.c_str(), v)) return;
  }
}

// Queues the fetch of the next part of server output.
void queue_output_fetch(SessionRecord* s, RequestRecord* r, std::uint32_t statement) {
  auto* m = static_cast<std::uint8_t*>(std::calloc(1, kReleaseMessageSize));
  if (!m) {
    raise(err::kOutOfMemory, 0, kOriginClient);
    return;
  }
  wire::store_u32(m + wire::kRequestLengthOffset, kReleaseMessageSize, wire::host_order());
  m[wire::kRequestKindOffset] = request_kind::kPageFetch;
  m[wire::kRequestFormOffset] = request_form::kPageFetch;
  // The statement id goes back exactly as the dataserver sent it.
  wire::store_u32(m + kRequestBodyOffset, statement, wire::host_order());
  // Queued behind the head, which is still in the queue: nothing is sent.
  (void)s;
  request_queue_statement(r->connection, m, 0, nullptr);
}

// Acts on a reply that reports no error, by its kind.
ErrorCode act_on_reply_kind(SessionRecord* s, RequestRecord* r, const wire::ReplyView& v, std::uint32_t length,
                            wire::ByteOrder order) {
  switch (v.kind) {
    case wire::reply::kErrorWord:
      r->status = v.word24;
      return v.word24 != 0 ? raise_word(v.word24, kOriginServer) : 0;
    case wire::reply::kErrorDetail: {
      const wire::ErrorDetailView& d = v.detail;
      r->status = wire::make_status_word(d.code2, d.code);
      if (r->status == 0) return 0;
      return raise(reply_error_code(r->status), d.code2, kOriginServer, d.text1, d.text2, d.line);
    }
    case wire::reply::kRows:
      if (!g_hooks.receive_rows) return raise(err::kNotImplemented, 0, kOriginClient);
      if (ErrorCode e = g_hooks.receive_rows(r, v.rows)) return raise(e, v.kind, kOriginClient);
      // An INSERT ... RETURNING answers with the rows it inserted.
      if (r->kind == op::kInsert) set_rows_affected(v.rows.block.header.row_count);
      return 0;
    case wire::reply::kRowsAffected:
      set_rows_affected(static_cast<std::int32_t>(v.word24));
      return 0;
    case wire::reply::kDatabaseNumber:
      if (!g_hooks.set_database_number || !g_hooks.set_database_number(r->database_id, v.word24))
        return raise(err::kUnknownDatabase, err::kUnknownDatabaseDetail, kOriginClient);
      return 0;
    case wire::reply::kServerOutput:
      if (v.output.form == wire::kOutputText) queue_output_text(s, r, length);
      else assign_output_values(v.output, order);
      if (!v.output.last) queue_output_fetch(s, r, v.output.statement);
      return 0;
    default:  // done
      return 0;
  }
}

// Acts on the head's reply: the code it raised, or 0. A warning the
// dataserver met is raised once the reply has done its work, as the
// client's own conversion raises it: it sets the program's code and stops
// nothing.
ErrorCode act_on_reply(SessionRecord* s, RequestRecord* r) {
  if (r->status != 0) return raise_word(r->status, kOriginNetwork);
  // What arrived, read no further than the buffer; a short transfer reads
  // the preset header as "no reply".
  const std::uint32_t length = std::min(std::max<std::uint32_t>(r->reply_length, wire::kReplyBodyOffset), r->reply_size);
  if (!reply_to_host_order(r->connection, r->reply, r->reply_size, r->reply_length))
    return raise(err::kWeirdReply, 0, kOriginServer);
  // Converted above: everything but server output reads in our order.
  const wire::ByteOrder order = wire::host_order();
  wire::ReplyView v;
  const ErrorCode bad = wire::read_reply({r->reply, length}, order, &v);
  if (bad == err::kNoReply) return raise(bad, 0, kOriginNetwork);
  if (v.transaction_ended) r->connection->in_transaction = false;
  r->status = v.error_word;
  if (v.error_word != 0) return raise_word(v.error_word, kOriginServer);
  if (bad == err::kWeirdReply) return raise(bad, v.kind, kOriginServer);
  if (bad != 0) return raise(bad, v.kind, kOriginClient);
  const ErrorCode e = act_on_reply_kind(s, r, v, length, order);
  if (e == 0 && v.warning > 0) {
    raise(v.warning, 0, kOriginServer);
    s->reply_warning_node = s->current_node;
  }
  return e;
}

// With nothing queued, one pending release goes out and is waited for.
void send_one_pending_release(SessionRecord* s) {
  for (DbmsConnection* c = s->connections; c; c = c->next)
    if (!c->pending_releases.empty()) {
      const std::uint32_t statement = c->pending_releases.front();
      c->pending_releases.erase(c->pending_releases.begin());
      release_statement_sync(c, statement);
      return;
    }
}

}  // namespace

void set_rows_affected(std::int32_t count) {
  const SessionRecord* s = current_session();
  ValueRecord* v = s && s->rows_affected ? *s->rows_affected : nullptr;  // in place: read-only to programs
  if (!v || v->length() < sizeof count) return;
  std::memcpy(v->data(), &count, sizeof count);
  v->null = 0;
}

ExchangeHooks& exchange_hooks() { return g_hooks; }

ValueRecord* output_entry_value(const wire::OutputEntry& e, ErrorCode* error) {
  const TypeWord type = make_type_word(e.type_number, e.length, e.scale);
  const unsigned storage = type_storage(type);
  if (type == 0 || storage == 0) {
    *error = err::kIllegalTypeInCalculation;
    return nullptr;
  }
  ValueRecord* v = (e.flags & wire::kOutputEntryNull) ? value_new_null(type) : value_new_slow(type);
  if (!v) {
    *error = err::kOutOfMemory;
    return nullptr;
  }
  if (!v->is_null()) {
    // Counted values begin with their length, the head's last field.
    const bool counted = storage == SC_VARCHAR || storage == SC_VARBINARY;
    const std::uint8_t* from = counted ? e.data.data() - 2 : e.data.data();
    const std::size_t n = std::min<std::size_t>(counted ? e.length + 2u : e.length, v->length());
    std::memset(v->data(), 0, v->length());
    std::memcpy(v->data(), from, n);
  }
  return v;
}

ErrorCode reply_error_code(wire::StatusWord word) {
  const std::int16_t low = wire::status_code(word);
  if (low == 0) return -1;
  return low > 0 ? static_cast<ErrorCode>(-low) : low;
}

void reply_dispatch(int no_next) {
  SessionRecord* s = current_session();
  if (!s) return;
  RequestRecord* r = s->request_head;
  if (r && r->sent) return;  // still out: its reply buffer belongs to the transport
  if (r && r->request && r->reply) {
    const ErrorCode failed = act_on_reply(s, r);
    // A cursor whose page failed must not ask for it again: with the error
    // masked, the statement that waited would otherwise repeat the request
    // without end.
    if (failed && r->target_cursor && r->request[wire::kRequestKindOffset] == request_kind::kPageFetch &&
        g_hooks.page_failed)
      g_hooks.page_failed(r, failed);
  }
  request_release_head();
  if (s->state == kStateReplied) {
    s->state = kStateRunning;
    if (!no_next) {
      if (s->request_head) request_send_head();
      else send_one_pending_release(s);
    }
  }
  if (s->state == kStateIdle && g_hooks.end_program) g_hooks.end_program();
}

}  // namespace brenvox
