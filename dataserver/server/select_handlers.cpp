// SELECT, page fetch and release.
#include "dataserver/server/select_handlers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/query/row_encoder.h"
#include "dataserver/query/sql_functions.h"
#include "dataserver/server/open_selects.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/sqlite/database_files.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/format_errors.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/reply_message.h"
#include "platform/clock/clock.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
using brenvox::ColumnDescriptor;
using brenvox::kColumnDescriptorSize;

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kReleaseStatementOffset = 28;  // a release riding on any request
constexpr std::size_t kAbortTimeOffset = 36;         // seconds the request may run; 0 for no limit
constexpr std::size_t kFetchStatementOffset = 48;    // the statement a page fetch continues
constexpr std::size_t kBlockHeaderBytes = kRowBlockHeaderBytes - t;

// Errors of the statements handled here.
constexpr WireCode kInconsistent = format_code::kRecordInconsistent;
constexpr WireCode kUnknownDatabase = -12040;
constexpr WireCode kValueDoesNotFit = -413;  // a backend value beyond its column's type
constexpr WireCode kUnknownStatement = code::kPageMismatch;
constexpr WireCode kAbortTimeout = -12687;  // "Transaction terminated due to abort timeout"

// The request's abort time bounds the backend's work on it, so that one
// runaway statement cannot hold the server's other connections.
class StatementDeadline {
 public:
  StatementDeadline(sqlite3* db, std::uint32_t seconds) : db_(db) {
    if (seconds == 0) return;
    deadline_ = brenvox::clock_tick() + std::min(seconds, kLongestSeconds) * 1000;
    sqlite3_progress_handler(db_, kCheckEverySteps, &StatementDeadline::expired, this);
  }
  ~StatementDeadline() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
  StatementDeadline(const StatementDeadline&) = delete;
  StatementDeadline& operator=(const StatementDeadline&) = delete;

 private:
  static constexpr std::uint32_t kLongestSeconds = 86400;  // ticks compare right across ~24 days
  static constexpr int kCheckEverySteps = 10000;
  static int expired(void* self) {
    return brenvox::tick_reached(brenvox::clock_tick(), static_cast<StatementDeadline*>(self)->deadline_) ? 1 : 0;
  }
  sqlite3* db_;
  std::uint32_t deadline_ = 0;
};

std::uint32_t header_word(const ServerConnection& c, std::span<const std::uint8_t> m, std::size_t offset) {
  return load_u32(m.data() + offset - t, c.client_order());
}

// The description behind the rows: the fetch size, no name, the row length,
// no hidden columns, the columns.
std::size_t description_bytes(std::size_t columns) { return kDescriptionColumnsOffset + kColumnDescriptorSize * columns; }

void write_description(const OpenSelect& s, std::uint8_t* out) {
  const ByteOrder order = host_order();
  store_u32(out + kDescriptionRowLengthOffset, s.row_length, order);
  store_u16(out + kDescriptionCountOffset, static_cast<std::uint16_t>(s.columns.size()), order);
  for (std::size_t i = 0; i < s.columns.size(); ++i)
    brenvox::column_descriptor_write(s.columns[i], order == ByteOrder::big ? brenvox::ByteOrder::big
                                                                          : brenvox::ByteOrder::little,
                                     out + kDescriptionColumnsOffset + kColumnDescriptorSize * i);
}

// Steps the statement once; false with the backend's message and the code
// to answer on an error (DAL's own where a value rule failed).
bool step(sqlite3_stmt* s, bool* row, std::string* error, WireCode* code) {
  const int rc = sqlite3_step(s);
  *row = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  *error = sqlite3_errmsg(sqlite3_db_handle(s));
  const WireCode value_error = query::value_error_of(sqlite3_db_handle(s));
  *code = rc == SQLITE_INTERRUPT ? kAbortTimeout : value_error ? value_error : code::kResourcesUnavailable;
  return false;
}

// The next block of the statement's rows within capacity, with the
// description when it is the first. The statement stays open in
// selects under its id while rows are left.
Reply next_block(ServerConnection& c, std::unique_ptr<OpenSelect> owned, OpenSelect* s, std::uint32_t id,
                 std::uint32_t capacity, bool with_description) {
  OpenSelects& selects = c.open_selects();
  const std::size_t description = with_description ? description_bytes(s->columns.size()) : 0;
  const std::size_t room = capacity > kBlockHeaderBytes + description ? capacity - kBlockHeaderBytes - description : 0;
  const std::size_t fit = std::min<std::size_t>({room / s->row_length, kRowBlockMaxRows, s->rows_left});
  const auto fail = [&](WireCode code, const std::string& why) {
    c.server().log("connection %u: select: %s", c.id(), why.c_str());
    if (id) selects.release(id);
    else if (owned) selects.give_back(std::exchange(owned->statement, nullptr));
    return error_reply(code);
  };
  if (fit == 0 && s->rows_left > 0) return fail(code::kReceiveBufferTooSmall, "the reply buffer holds no row");

  std::vector<std::uint8_t> rows(fit * s->row_length);
  std::size_t count = 0;
  std::string error;
  while (count < fit && s->row_pending) {
    if (!query::encode_row(s->statement, s->columns, rows.data() + count * s->row_length, s->row_length))
      return fail(kValueDoesNotFit, "a value does not fit its column");
    ++count;
    --s->rows_left;
    if (s->rows_left == 0) s->row_pending = false;
    else if (WireCode failed = 0; !step(s->statement, &s->row_pending, &error, &failed)) return fail(failed, error);
  }
  RowBlockHeader header;
  header.row_count = static_cast<std::uint16_t>(count);
  header.row_length = s->row_length;
  header.last = !s->row_pending;
  header.description_position = with_description ? static_cast<std::uint32_t>(rows.size()) : 0;
  if (header.last) {
    if (id) selects.release(id);
    else selects.give_back(std::exchange(owned->statement, nullptr));
  } else if (!id) {
    id = selects.keep(std::move(owned));
    if (id == 0) return fail(code::kResourcesUnavailable, "too many open statements");
  }
  header.statement_id = header.last ? 0 : id;
  Reply m = row_block_reply(header, rows.size() + description);
  std::uint8_t* body = m.data() + kBlockHeaderBytes;
  if (!rows.empty()) std::memcpy(body, rows.data(), rows.size());
  if (with_description) write_description(*s, body + rows.size());
  return m;
}

void release_riding(ServerConnection& c, std::span<const std::uint8_t> m) {
  if (m.size() < kReleaseStatementOffset + 4 - t) return;
  if (const std::uint32_t id = header_word(c, m, kReleaseStatementOffset)) c.open_selects().release(id);
}

}  // namespace

Reply handle_select(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  // The packed record starts at the message's transport area, which is not
  // sent; the base names the first byte sent.
  std::vector<std::uint8_t> record(t, 0);
  record.insert(record.end(), m.begin(), m.end());
  const std::uint32_t base = header_word(c, m, kRequestBaseOffset);
  brenvox::StatementRecord statement;
  const ByteOrder order = c.client_order();
  if (base < t ||
      read_packed_statement(record.data(), record.size(), base - static_cast<std::uint32_t>(t), order, statement) != 0)
    return error_reply(kInconsistent);
  auto* select = std::get_if<brenvox::SelectStatement>(&statement);
  if (!select || !select->query || select->query->tables.empty()) return error_reply(kInconsistent);

  const std::uint32_t number = select->query->tables.front().database;
  const auto open = c.open_databases().find(number);
  if (open == c.open_databases().end()) return error_reply(kUnknownDatabase);
  DatabaseHandle* handle = c.open_selects().database(database_file_path(c.server().data_dir(), open->second));
  if (!handle) return error_reply(kUnknownDatabase);
  handle->revalidate();
  sqlite3* db = handle->db;

  query::TranslatedQuery q;
  query::TranslationError why;
  if (!query::translate_select(db, handle->tables, number, *select->query, &q, &why)) {
    c.server().log("connection %u: select: %s", c.id(), why.reason.c_str());
    return error_reply(why.code);
  }
  // The server checks the right to read every table itself.
  for (brenvox::ObjectKey table : q.tables) {
    auto right = handle->read_rights.find(table);
    if (right == handle->read_rights.end())
      right = handle->read_rights.emplace(table, catalog::check_user_privilege(db, c.user(), table, 0, PRIV_SELECT)).first;
    if (const ErrorWord w = right->second) return error_reply(status_code(w), status_high(w));
  }

  std::string error;
  auto s = std::make_unique<OpenSelect>();
  s->statement = c.open_selects().prepare(db, q.sql, &error);
  if (!s->statement) {
    c.server().log("connection %u: select: %s in %s", c.id(), error.c_str(), q.sql.c_str());
    return error_reply(code::kResourcesUnavailable);
  }
  query::bind_parameters(s->statement, q.parameters);
  const StatementDeadline deadline(db, header_word(c, m, kAbortTimeOffset));
  s->columns = std::move(q.columns);
  s->row_length = q.row_length;
  s->rows_left = select->row_limit == 0 ? 1 : select->row_limit;
  if (WireCode failed = 0; !step(s->statement, &s->row_pending, &error, &failed)) {
    c.server().log("connection %u: select: %s", c.id(), error.c_str());
    c.open_selects().give_back(std::exchange(s->statement, nullptr));
    return error_reply(failed);
  }
  OpenSelect* raw = s.get();
  return next_block(c, std::move(s), raw, 0, header_word(c, m, kRequestCapacityOffset), true);
}

Reply handle_page_fetch(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  if (m.size() < kFetchStatementOffset + 4 - t) return error_reply(kInconsistent);
  const std::uint32_t id = header_word(c, m, kFetchStatementOffset);
  OpenSelect* s = c.open_selects().find(id);
  if (!s) return error_reply(kUnknownStatement);
  const StatementDeadline deadline(sqlite3_db_handle(s->statement), header_word(c, m, kAbortTimeOffset));
  return next_block(c, nullptr, s, id, header_word(c, m, kRequestCapacityOffset), false);
}

Reply handle_release(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  return done_reply(false);
}

}  // namespace dataserver
