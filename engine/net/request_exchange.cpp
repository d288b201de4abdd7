// The session's request queue: preparing, sending, completing, releasing
// and cleaning up requests, and the synchronous releases and rollbacks.
#include "engine/net/request_exchange.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/net/connection_manager.h"
#include "engine/net/reply_dispatch.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/transaction_request.h"
#include "platform/clock/clock.h"

namespace brenvox {
namespace {

using wire::ByteOrder;

constexpr std::uint32_t kDefaultAbortSeconds = 1800;
constexpr std::uint32_t kDefaultRowsPerPage = 120;
constexpr std::uint32_t kSmallReplySize = 18424;
constexpr std::uint32_t kSelectReplyFloor = 22300, kSelectReplyCeiling = 87800;
constexpr std::uint32_t kReplyRounding = 10463;
constexpr std::uint32_t kInsertReplyExtra = 440;
constexpr std::uint32_t kLibraryMayWait = 4;  // library option: idle polls may wait

ByteOrder peer_order(const DbmsConnection* c) {
  const ByteOrder host = wire::host_order();
  return c->swap_bytes ? (host == ByteOrder::big ? ByteOrder::little : ByteOrder::big) : host;
}

// Requests are built in our order and converted just before they go.
void put32(std::uint8_t* message, std::size_t offset, std::uint32_t v) {
  wire::store_u32(message + offset, v, wire::host_order());
}
std::uint32_t get32(const std::uint8_t* message, std::size_t offset) {
  return wire::load_u32(message + offset, wire::host_order());
}

bool is_inline(const SessionRecord* s, const std::uint8_t* p) {
  return p == s->inline_request || p == s->inline_reply;
}

void free_buffer(const SessionRecord* s, std::uint8_t* p) {
  if (p && !is_inline(s, p)) std::free(p);
}

// A heap reply buffer of the size: the session's spare one when it has
// that size, else a new one.
std::uint8_t* take_reply_buffer(SessionRecord* s, std::uint32_t size) {
  std::uint8_t* spare = std::exchange(s->spare_reply, nullptr);
  if (spare && s->spare_reply_size == size) return spare;
  std::free(spare);
  return static_cast<std::uint8_t*>(std::malloc(size));
}

// A released request's heap reply buffer becomes the session's spare
// unless it has one: a loop of statements then reuses one buffer.
void keep_reply_buffer(SessionRecord* s, RequestRecord* r) {
  if (!r->reply || is_inline(s, r->reply)) return;
  if (s->spare_reply) {
    std::free(r->reply);
    return;
  }
  s->spare_reply = r->reply;
  s->spare_reply_size = r->reply_size;
}

// The value of an integer system variable in its slot (may be null);
// false when it is NULL or absent.
bool system_int(ValueRecord* const* slot, std::int32_t* out) {
  const ValueRecord* v = slot ? *slot : nullptr;
  if (!v || v->is_null() || v->length() < sizeof(std::int32_t)) return false;
  std::memcpy(out, v->data(), sizeof *out);
  return true;
}

bool system_int(const char* name, std::int32_t* out) {
  SymbolRecord* symbol = symbol_find(true, name);
  return symbol && system_int(&symbol->value, out);
}

// Preset so that a transfer that completes without data reads as "no reply".
void preset_reply(std::uint8_t* reply, const DbmsConnection* c) {
  std::memset(reply, 0, wire::kReplyBodyOffset);
  wire::store_u32(reply + wire::kReplyErrorOffset, wire::make_status_word(0, err::kNoReply), peer_order(c));
  reply[wire::kReplyKindOffset] = wire::reply::kDone;
  reply[wire::kReplyOriginOffset] = static_cast<std::uint8_t>(wire::ErrorOrigin::network);
}

// Frames the header for the wire (the transport area is not counted) and
// converts the whole request for a peer of the other order; the buffer is
// not read on this side again. A request whose layout does not hold is not
// sent: the status says why.
wire::StatusWord frame_header(std::uint8_t* message, std::uint32_t full_length, std::uint32_t full_reply,
                              const DbmsConnection* c) {
  if (get32(message, wire::kRequestBaseOffset) != 0)
    put32(message, wire::kRequestBaseOffset, wire::kMessageBaseAddress + wire::kMessageTransportBytes);
  put32(message, wire::kRequestLengthOffset, full_length - wire::kMessageTransportBytes);
  put32(message, wire::kRequestCapacityOffset, full_reply - wire::kMessageTransportBytes);
  if (!c->swap_bytes ||
      wire::convert_request({message, full_length}, wire::PeerOrderCodec(wire::PeerOrderCodec::Direction::to_peer)))
    return 0;
  return wire::make_status_word(err::kCategoryInternal, err::kNotImplemented);
}

void request_completion(std::uint32_t, void* user_data, wire::StatusWord status, std::uint8_t*,
                        std::uint32_t length) {
  auto* s = static_cast<SessionRecord*>(user_data);
  RequestRecord* head = s->request_head;
  if (!head) return;
  head->sent = false;
  head->status = status;
  head->reply_length = length;
  s->state = kStateReplied;
}

// A synchronous exchange: its reply lands in a buffer of the caller's.
struct SyncWait {
  bool done = false;
  wire::StatusWord status = 0;
  std::uint32_t length = 0;
};
void sync_done(std::uint32_t, void* user_data, wire::StatusWord status, std::uint8_t*, std::uint32_t length) {
  auto* wait = static_cast<SyncWait*>(user_data);
  wait->done = true;
  wait->status = status;
  wait->length = length;
}

// Sends a message and waits for its reply within the protocol's time limit.
// A peer that does not answer in time loses its connection, so that no late
// reply can land in the caller's buffer.
wire::StatusWord exchange_and_wait(DbmsConnection* c, std::uint8_t* message, std::uint32_t full_length,
                                   std::uint8_t* reply, std::uint32_t reply_size, std::uint32_t* reply_length) {
  *reply_length = 0;
  if (const wire::StatusWord refused = frame_header(message, full_length, reply_size, c)) return refused;
  preset_reply(reply, c);
  SyncWait wait;
  const wire::StatusWord sent = net::conn_send_request(c->connection_number, message, full_length, reply, reply_size,
                                                       sync_done, &wait, true);
  if (sent != 0) return sent;
  const std::uint32_t deadline = clock_tick() + net::protocol_settings().wait_limit_ms;
  const bool may_wait = net::conn_waits_on_socket(c->connection_number);
  while (!wait.done) {
    if (tick_reached(clock_tick(), deadline)) {
      net::conn_close(c->connection_number);
      return wire::make_status_word(0, err::kNoReply);
    }
    net::cl_idle_poll(may_wait);
  }
  *reply_length = std::min(wait.length, reply_size);
  if (!reply_to_host_order(c, reply, reply_size, *reply_length)) return wire::make_status_word(0, err::kWeirdReply);
  return wait.status;
}

// Sends a small message and waits for its reply, which is not examined.
void send_and_wait(DbmsConnection* c, std::uint8_t* message, std::uint32_t full_length) {
  alignas(8) std::uint8_t reply[wire::kInlineReplySize];
  std::uint32_t length = 0;
  exchange_and_wait(c, message, full_length, reply, sizeof reply, &length);
}

std::uint32_t pop_pending_release(DbmsConnection* c) {
  if (c->pending_releases.empty()) return 0;
  const std::uint32_t id = c->pending_releases.front();
  c->pending_releases.erase(c->pending_releases.begin());
  return id;
}

RequestRecord* new_record(std::uint8_t* message, DbmsConnection* c, void* target) {
  auto* r = static_cast<RequestRecord*>(std::calloc(1, sizeof(RequestRecord)));
  if (!r) return nullptr;
  r->kind = message[wire::kRequestKindOffset];
  r->request = message;
  r->connection = c;
  r->target_cursor = target;
  return r;
}

void append_record(SessionRecord* s, RequestRecord* r) {
  if (s->request_tail) s->request_tail->next = r;
  else s->request_head = r;
  s->request_tail = r;
}

// Fills the header words that come from the session and its connection,
// and attaches the reply buffer; false when memory runs out.
bool prepare(SessionRecord* s, RequestRecord* r, std::uint32_t reply_size) {
  DbmsConnection* c = r->connection;
  if (reply_size == 0) reply_size = request_size_for_kind(r->kind, 0);
  reply_size = std::max(std::min(reply_size, wire::kMaxReplySize), wire::kInlineReplySize);
  if (reply_size > wire::kInlineReplySize) {
    r->reply = take_reply_buffer(s, reply_size);
    if (!r->reply) return false;
  } else {
    r->reply = s->inline_reply;
  }
  r->reply_size = reply_size;
  std::uint8_t* m = r->request;
  put32(m, wire::kRequestBaseOffset, 1);  // marks a queued request; framed below
  std::int32_t lock_timeout = -1;
  system_int(s->lock_timeout, &lock_timeout);
  put32(m, kRequestLockTimeoutOffset, static_cast<std::uint32_t>(lock_timeout));
  // BEGIN carries the connection's time-out here already.
  if (get32(m, kRequestAbortTimeOffset) == 0) {
    std::int32_t wanted = 0;
    system_int(s->abort_time, &wanted);
    auto t = static_cast<std::uint32_t>(wanted);
    if (t == 0 || t > c->abort_limit) t = c->abort_limit;
    if (t == 0) t = kDefaultAbortSeconds;
    put32(m, kRequestAbortTimeOffset, t);
  }
  std::int32_t row_locking = 0;
  m[kRequestRowLockingOffset] = system_int(s->row_locking, &row_locking) && row_locking != 0 ? 1 : 0;
  return true;
}

void discard_record(SessionRecord* s, RequestRecord* r) {
  free_buffer(s, r->request);
  keep_reply_buffer(s, r);
  std::free(r);
}

// Waits for the transfer of a sent head to end; closes its connection when
// the server does not answer in time, so the reply buffer can be freed.
void settle_head(SessionRecord* s) {
  RequestRecord* head = s->request_head;
  if (!head || !head->sent) return;
  const std::uint32_t deadline = clock_tick() + net::protocol_settings().wait_limit_ms;
  const bool may_wait = net::conn_waits_on_socket(head->connection->connection_number);
  // The reply is only waited for, not dispatched: the session keeps its state.
  const std::int32_t state = s->state;
  while (head->sent && !tick_reached(clock_tick(), deadline)) net::cl_idle_poll(may_wait);
  s->state = state;
  if (head->sent) {
    net::conn_close(head->connection->connection_number);
    head->sent = false;
  }
}

}  // namespace

void forget_spare_reply(SessionRecord* s) {
  std::free(s->spare_reply);
  s->spare_reply = nullptr;
}

std::uint32_t request_size_for_kind(std::uint8_t kind, std::uint32_t row_length) {
  const auto widened = [](std::uint32_t L) { return L > 100 ? (L + L / 16 + 47) & ~3u : L; };
  if (kind == op::kInsert) {
    if (row_length == 0) return kSmallReplySize;
    return std::max(widened(row_length) + kInsertReplyExtra, kSmallReplySize);
  }
  if (kind != op::kSelect) return kSmallReplySize;
  if (row_length == 0) return wire::kDefaultFetchReplySize;
  const std::uint32_t L = widened(row_length);
  std::uint32_t rows = kDefaultRowsPerPage;
  std::int32_t v = 0;
  if (system_int("$rowsperpage", &v) && v > 0) rows = static_cast<std::uint32_t>(v);
  if (system_int("$maxrows", &v) && v > 0 && static_cast<std::uint32_t>(v) < rows) rows = static_cast<std::uint32_t>(v);
  std::uint64_t size = L + 40;
  if (size < kSelectReplyCeiling) size = std::min<std::uint64_t>(std::uint64_t{L} * rows + 40, kSelectReplyCeiling);
  if (size < kSelectReplyFloor) size = kSelectReplyFloor;
  return static_cast<std::uint32_t>(((size + kReplyRounding) & ~std::uint64_t{127}) - 8);
}

int request_queue_statement(DbmsConnection* c, std::uint8_t* message, std::uint32_t reply_size, void* target) {
  SessionRecord* s = current_session();
  if (!c || !message) {
    if (s) free_buffer(s, message);
    return 0;
  }
  RequestRecord* r = new_record(message, c, target);
  if (!r || !prepare(s, r, reply_size)) {
    if (r) std::free(r);
    free_buffer(s, message);
    exchange_hooks().raise(err::kOutOfMemory, 0, kOriginClient, exchange_hooks().current_line(), {}, {});
    return 0;
  }
  append_record(s, r);
  if (s->request_head != r) return 0;
  return request_send_head();
}

int request_send_head() {
  SessionRecord* s = current_session();
  RequestRecord* r = s->request_head;
  if (!r) return 0;
  const std::int32_t state_before = s->state;
  if (!exchange_hooks().wait_for_reply()) {
    request_release_head();
    return 0;
  }
  DbmsConnection* c = r->connection;
  std::uint8_t* m = r->request;
  put32(m, kRequestDatabaseOffset, c->pending_database);
  c->pending_database = 0;
  if (get32(m, kRequestReleaseOffset) == 0 &&
      (!c->has_dictionary || r->kind == op::kSelect || r->kind == op::kUpdate || r->kind == op::kDelete ||
       r->kind == op::kInsert))
    put32(m, kRequestReleaseOffset, pop_pending_release(c));
  const std::uint32_t full_length = get32(m, wire::kRequestLengthOffset);
  const std::uint32_t rode = get32(m, kRequestReleaseOffset);
  wire::StatusWord e = frame_header(m, full_length, r->reply_size, c);
  if (e == 0) {
    preset_reply(r->reply, c);
    r->sent = true;
    e = net::conn_send_request(c->connection_number, m, full_length, r->reply, r->reply_size, request_completion, s,
                               true);
    if (e == 0) return 1;
  }
  r->sent = false;
  r->status = e;
  // A release that rode on this request goes back to wait for the next one.
  if (rode && r->kind != request_kind::kRelease)
    c->pending_releases.insert(c->pending_releases.begin(), rode);
  request_release_head();
  if (s->state == kStateWaiting) s->state = state_before;
  exchange_hooks().raise(wire::status_code(e), wire::status_high(e), kOriginNetwork,
                         exchange_hooks().current_line(), {}, {});
  return 0;
}

int request_release_head() {
  SessionRecord* s = current_session();
  RequestRecord* r = s->request_head;
  if (!r) return 0;
  s->request_head = r->next;
  if (!s->request_head) s->request_tail = nullptr;
  if (r->status != 0 && r->kind == op::kBegin) r->connection->in_transaction = false;
  if ((r->kind == op::kOpenDatabase || r->kind == op::kCloseDatabase) && r->database_id &&
      exchange_hooks().remove_database)
    exchange_hooks().remove_database(r->database_id);
  discard_record(s, r);
  return 1;
}

void request_deselect(DbmsConnection* c, std::uint32_t statement) {
  SessionRecord* s = current_session();
  if (!c || statement == 0) return;
  auto* m = static_cast<std::uint8_t*>(std::calloc(1, kReleaseMessageSize));
  bool sent = false;
  if (m) {
    put32(m, wire::kRequestLengthOffset, kReleaseMessageSize);
    m[wire::kRequestKindOffset] = request_kind::kRelease;
    m[wire::kRequestFormOffset] = request_form::kRelease;
    put32(m, kRequestReleaseOffset, statement);
    RequestRecord* r = new_record(m, c, nullptr);
    if (r && prepare(s, r, wire::kInlineReplySize)) {
      append_record(s, r);
      sent = s->request_head != r || request_send_head();
    } else {
      std::free(r);
      std::free(m);
    }
  }
  if (!sent) c->pending_releases.push_back(statement);
}

void release_statement_sync(DbmsConnection* c, std::uint32_t statement) {
  alignas(8) std::uint8_t m[kReleaseMessageSize] = {};
  m[wire::kRequestKindOffset] = request_kind::kRelease;
  m[wire::kRequestFormOffset] = request_form::kRelease;
  put32(m, kRequestReleaseOffset, statement);
  send_and_wait(c, m, kReleaseMessageSize);
}

bool reply_to_host_order(const DbmsConnection* c, std::uint8_t* reply, std::uint32_t size, std::uint32_t length) {
  if (!c->swap_bytes) return true;
  const std::uint32_t readable = std::min(std::max<std::uint32_t>(length, wire::kReplyBodyOffset), size);
  return wire::convert_reply({reply, readable}, wire::PeerOrderCodec(wire::PeerOrderCodec::Direction::to_host));
}

wire::StatusWord request_exchange_sync(DbmsConnection* c, std::uint8_t* message, std::uint32_t full_length,
                                       std::uint8_t* reply, std::uint32_t reply_size, std::uint32_t* reply_length) {
  // The transport carries one request of the session at a time.
  if (SessionRecord* s = current_session()) settle_head(s);
  return exchange_and_wait(c, message, full_length, reply, reply_size, reply_length);
}

void rollback_open_transactions() {
  SessionRecord* s = current_session();
  if (!s) return;
  for (;;) {
    DbmsConnection* c = s->connections;
    while (c && !c->in_transaction) c = c->next;
    if (!c) return;
    c->in_transaction = false;
    alignas(8) std::uint8_t m[kInlineRequestSize];
    const std::uint32_t n = static_cast<std::uint32_t>(build_transaction_request(op::kRollback, 0, m));
    put32(m, kRequestReleaseOffset, pop_pending_release(c));
    send_and_wait(c, m, n);
  }
}

void deselect_pending_releases(int limit) {
  SessionRecord* s = current_session();
  if (!s) return;
  int done = 0;
  for (DbmsConnection* c = s->connections; c; c = c->next)
    while (!c->pending_releases.empty()) {
      if (limit > 0 && done == limit) return;
      release_statement_sync(c, pop_pending_release(c));
      ++done;
    }
}

void request_discard_all() {
  SessionRecord* s = current_session();
  if (!s) return;
  settle_head(s);
  while (RequestRecord* r = s->request_head) {
    if (r->kind == request_kind::kPageFetch) {
      const std::uint32_t statement = get32(r->request, kRequestReleaseOffset);
      if (statement) release_statement_sync(r->connection, statement);
    }
    request_release_head();
  }
}

void conn_send_break_for_request(SessionRecord* s) {
  RequestRecord* head = s->request_head;
  if (!head || !head->sent) return;
  const std::uint32_t number = head->connection->connection_number;
  net::conn_send_break(number, net::protocol_idle_hook(number));
}

void reply_wait_poll(DbmsConnection* c, int only_when_waiting_allowed) {
  const SessionRecord* s = current_session();
  if (!c && s && s->request_head) c = s->request_head->connection;
  // A socket wait of up to 1 ms when the caller may wait or the library
  // allows it; the mem driver has nothing to wait on.
  const bool allowed = !only_when_waiting_allowed || (engine().library_options & kLibraryMayWait);
  net::cl_idle_poll(allowed && c && net::conn_waits_on_socket(c->connection_number));
  if (exchange_hooks().restore_format) exchange_hooks().restore_format();
}

}  // namespace brenvox
