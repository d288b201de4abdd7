// Reading packed-statement requests and running their backend statements.
#include "dataserver/server/statement_requests.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/query/sql_functions.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_statement.h"
#include "platform/clock/clock.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kAbortTimeOffset = 36;  // seconds the request may run; 0 for no limit
constexpr std::uint32_t kLongestSeconds = 86400;  // ticks compare right across ~24 days
constexpr int kCheckEverySteps = 10000;
constexpr WireCode kRuleViolation = -12060;  // "Rule violation"

// A row a table's rule refused, aborted by the rule's trigger.
bool rule_refused(sqlite3* db) {
  return sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_TRIGGER &&
         std::string_view(sqlite3_errmsg(db)) == catalog::kRuleViolationMessage;
}

}  // namespace

std::uint32_t request_header_word(const ServerConnection& c, std::span<const std::uint8_t> m, std::size_t offset) {
  return load_u32(m.data() + offset - t, c.client_order());
}

bool read_statement_request(const ServerConnection& c, std::span<const std::uint8_t> m,
                            brenvox::StatementRecord& statement) {
  if (m.size() < kRequestBaseOffset + 4 - t) return false;
  // The packed record starts at the message's transport area, which is not
  // sent; the base names the first byte sent.
  std::vector<std::uint8_t> record(t, 0);
  record.insert(record.end(), m.begin(), m.end());
  const std::uint32_t base = request_header_word(c, m, kRequestBaseOffset);
  return base >= t && read_packed_statement(record.data(), record.size(), base - static_cast<std::uint32_t>(t),
                                            c.client_order(), statement) == 0;
}

std::uint32_t request_abort_seconds(const ServerConnection& c, std::span<const std::uint8_t> m) {
  return request_header_word(c, m, kAbortTimeOffset);
}

StatementDeadline::StatementDeadline(sqlite3* db, std::uint32_t seconds) : db_(db) {
  if (seconds == 0) return;
  deadline_ = brenvox::clock_tick() + std::min(seconds, kLongestSeconds) * 1000;
  sqlite3_progress_handler(db_, kCheckEverySteps, &StatementDeadline::expired, this);
}

StatementDeadline::~StatementDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int StatementDeadline::expired(void* self) {
  return brenvox::tick_reached(brenvox::clock_tick(), static_cast<StatementDeadline*>(self)->deadline_) ? 1 : 0;
}

bool step_statement(sqlite3_stmt* s, bool* row, std::string* error, WireCode* code) {
  const int rc = sqlite3_step(s);
  *row = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  *error = sqlite3_errmsg(sqlite3_db_handle(s));
  const WireCode value_error = query::value_error_of(sqlite3_db_handle(s));
  const WireCode backend_error = backend_code::of_sqlite(sqlite3_extended_errcode(sqlite3_db_handle(s)));
  *code = value_error                          ? value_error
          : rule_refused(sqlite3_db_handle(s)) ? kRuleViolation
          : backend_error                      ? backend_error
                                               : code::kResourcesUnavailable;
  return false;
}

}  // namespace dataserver
