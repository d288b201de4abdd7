// Reading packed-statement requests and running their backend statements.
#include "dataserver/server/statement_requests.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/value_functions.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_literals.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/session_formats.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kAbortTimeOffset = 36;  // seconds the request may run; 0 for no limit
constexpr std::uint32_t kLongestSeconds = 86400;  // ticks compare right across ~24 days

// A row a table's rule refused, aborted by the rule's trigger.
bool rule_refused(const store::Connection& db) {
  // The error kind alone cannot tell a rule's trigger from another trigger that raises, so the
  // message must match the catalog's constant as well.
  return db.last_error_kind() == store::ErrorKind::trigger_raised && db.last_error() == catalog::kRuleViolationMessage;
}

}  // namespace

// The offset counts from the record's start, transport area included. No length is checked here:
// the message must hold at least offset + 4 - t bytes.
std::uint32_t request_header_word(const ServerConnection& c, std::span<const std::uint8_t> m, std::size_t offset) {
  return load_u32(m.data() + offset - t, c.client_order());
}

namespace {

// The packed record starts at the message's transport area, which is not
// sent; the base names the first byte sent.
bool record_of(const ServerConnection& c, std::span<const std::uint8_t> m, std::vector<std::uint8_t>& record,
               std::uint32_t* base) {
  // This makes sure that the base word read further down lies within the message.
  if (m.size() < kRequestBaseOffset + 4 - t) return false;
  record.reserve(t + m.size());
  // Zeros take the place of the unsent transport area, so that offsets within the record hold as
  // they are.
  record.assign(t, 0);
  // The session's formats that may follow the record are read apart.
  const std::size_t record_bytes = brenvox::wire::request_bytes_before_session_formats(m);
  record.insert(record.end(), m.begin(), m.begin() + static_cast<std::ptrdiff_t>(record_bytes));
  const std::uint32_t sent = request_header_word(c, m, kRequestBaseOffset);
  // The record's first byte stands t bytes before the first byte sent, so its address is sent - t.
  // A smaller sent would wrap around below zero and is refused.
  if (sent < t) return false;
  *base = sent - static_cast<std::uint32_t>(t);
  return true;
}

}  // namespace

bool read_statement_request(const ServerConnection& c, std::span<const std::uint8_t> m,
                            brenvox::StatementRecord& statement) {
  std::vector<std::uint8_t> record;
  std::uint32_t base = 0;
  return record_of(c, m, record, &base) &&
         read_packed_statement(record.data(), record.size(), base, c.client_order(), statement) == 0;
}

// The literals are places within out.record, so the two belong together: a change to the bytes
// would leave the places wrong.
bool read_statement_request(const ServerConnection& c, std::span<const std::uint8_t> m, StatementRequest& out) {
  out.order = c.client_order();
  return record_of(c, m, out.record, &out.base) &&
         read_packed_statement(out.record.data(), out.record.size(), out.base, out.order, out.statement,
                               out.literals) == 0;
}

query::PackedShape StatementRequest::shape() const {
  return {std::span<const std::uint8_t>(record), literals, order, base};
}

std::uint32_t request_time_limit_ms(const ServerConnection& c, std::span<const std::uint8_t> m) {
  // The cap also keeps the product below within 32 bits: 86400 seconds make 86,400,000 ms.
  const std::uint32_t seconds = std::min(request_header_word(c, m, kAbortTimeOffset), kLongestSeconds);
  const std::uint32_t reply_wait = c.reply_wait_ms();
  // Zero stands for no limit on both sides, so a plain minimum would be wrong: it would let a 0
  // win over a real limit. With 5 seconds and a wait of 3000 ms the result is 3000; with a wait of
  // 0 it is 5000.
  if (seconds == 0) return reply_wait;
  return reply_wait == 0 ? seconds * 1000 : std::min(seconds * 1000, reply_wait);
}

StatementDeadline::StatementDeadline(store::Connection& db, std::uint32_t ms) : db_(db) {
  if (ms != 0) db_.set_time_limit(ms);
}

// The limit is cleared, not set back to an earlier one, so two deadlines on one connection must
// not overlap: the end of the inner one would lift the outer one's limit.
StatementDeadline::~StatementDeadline() { db_.set_time_limit(0); }

bool step_statement(store::Statement& s, bool* row, std::string* error, brenvox::ErrorCode* code) {
  const store::Step step = s.step();
  *row = step == store::Step::row;
  if (step != store::Step::error) return true;
  const store::Connection& db = s.connection();
  *error = db.last_error();
  // The most specific answer wins. A value error is recognized by its message, then a rule's
  // refusal, then the backend's error kind is mapped; zero from a lookup means it has no code, and
  // the last resort is the general resources error.
  const brenvox::ErrorCode value_error = store::value_error_of(*error);
  const brenvox::ErrorCode backend_error = backend_code::of(db.last_error_kind());
  *code = value_error        ? value_error
          : rule_refused(db) ? brenvox::err::kRuleViolation
          : backend_error    ? backend_error
                             : brenvox::err::kResourcesUnavailable;
  return false;
}

}  // namespace dataserver
