// SELECT, page fetch and release.
#include "dataserver/server/select_handlers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "dataserver/query/kept_translations.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/query/row_encoder.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/long_value_requests.h"
#include "dataserver/server/open_selects.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"
#include "engine/wire/reply_message.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
using brenvox::ColumnDescriptor;
using brenvox::kColumnDescriptorSize;

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kReleaseStatementOffset = 28;  // a release riding on any request
constexpr std::size_t kFetchStatementOffset = 48;    // the statement a page fetch continues
constexpr std::size_t kBlockHeaderBytes = kRowBlockHeaderBytes - t;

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

// The next block of the statement's rows within capacity, with the
// description when it is the first. The statement stays open in
// selects under its id while rows are left.
Reply next_block(ServerConnection& c, std::unique_ptr<OpenSelect> owned, OpenSelect* s, std::uint32_t id,
                 std::uint32_t capacity, bool with_description) {
  OpenSelects& selects = c.open_selects();
  const std::size_t description = with_description ? description_bytes(s->columns.size()) : 0;
  const std::size_t room = capacity > kBlockHeaderBytes + description ? capacity - kBlockHeaderBytes - description : 0;
  const std::size_t fit = std::min<std::size_t>({room / s->row_length, kRowBlockMaxRows, s->rows_left});
  const auto fail = [&](brenvox::ErrorCode code, const std::string& why) {
    c.server().log("connection %u: select: %s", c.id(), why.c_str());
    if (id) selects.release(id);
    else if (owned)
      selects.give_back(std::move(owned->statement));
    return error_reply(code);
  };
  if (fit == 0 && s->rows_left > 0) return fail(brenvox::err::kReceiveBufferTooSmall, "the reply buffer holds no row");

  // Grown row by row: a lookup's block carries its one row, not the room
  // the client offered.
  std::vector<std::uint8_t> rows;
  std::size_t count = 0;
  std::string error;
  const query::LongValueKeeper keep_long = long_value_keeper(c, s->database);
  while (count < fit && s->row_pending) {
    rows.resize((count + 1) * s->row_length);
    if (!query::encode_row(*s->statement, s->columns, rows.data() + count * s->row_length, s->row_length, &keep_long))
      return fail(brenvox::err::kSizeOverflowInConversion, "a value does not fit its column");
    ++count;
    --s->rows_left;
    if (s->rows_left == 0) s->row_pending = false;
    else if (brenvox::ErrorCode failed = 0; !step_statement(*s->statement, &s->row_pending, &error, &failed))
      return fail(failed, error);
  }
  RowBlockHeader header;
  header.row_count = static_cast<std::uint16_t>(count);
  header.row_length = s->row_length;
  header.last = !s->row_pending;
  header.description_position = with_description ? static_cast<std::uint32_t>(rows.size()) : 0;
  c.set_reply_columns(s->columns);  // before the statement may end
  if (header.last) {
    if (id) selects.release(id);
    else
      selects.give_back(std::move(owned->statement));
  } else if (!id) {
    id = selects.keep(std::move(owned));
    if (id == 0) return fail(brenvox::err::kResourcesUnavailable, "too many open statements");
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
  if (const std::uint32_t id = request_header_word(c, m, kReleaseStatementOffset)) c.open_selects().release(id);
}

// The server checks the right to read itself: each column the query
// reads, so that a grant on some columns of a table reads those; a table
// read for no column of its own (COUNT(*)) takes the right on the table.
std::optional<Reply> read_refusal(ServerConnection& c, DatabaseHandle& handle, const query::TranslatedQuery& q) {
  if (handle.reads_allowed(c.user(), q.kept)) return std::nullopt;
  for (brenvox::ObjectKey table : q.tables) {
    bool column_read = false;
    for (const query::ColumnRead& read : q.columns_read) {
      if (read.table != table) continue;
      column_read = true;
      if (auto refused = privilege_refusal(c.user(), handle, table, read.column, PRIV_SELECT)) return refused;
    }
    if (!column_read)
      if (auto refused = privilege_refusal(c.user(), handle, table, 0, PRIV_SELECT)) return refused;
  }
  handle.allow_reads(c.user(), q.kept);
  return std::nullopt;
}

// Runs the translated query and answers its first block of rows.
Reply run_select(ServerConnection& c, std::span<const std::uint8_t> m, DatabaseHandle& handle, std::uint32_t number,
                 query::TranslatedQuery& q, std::uint32_t row_limit) {
  store::Connection* db = handle.db();
  query::TranslationError why;
  if (auto refused = read_refusal(c, handle, q)) return *refused;
  if (!take_long_values(c, number, q.parameters, &why.reason)) {
    c.server().log("connection %u: select: %s", c.id(), why.reason.c_str());
    return error_reply(brenvox::err::kRecordInconsistent);
  }

  std::string error;
  auto s = std::make_unique<OpenSelect>();
  s->statement = c.open_selects().prepare(db, q.sql, &error);
  if (!s->statement) {
    c.server().log("connection %u: select: %s in %s", c.id(), error.c_str(), q.sql.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  query::bind_parameters(*s->statement, q.parameters);
  const StatementDeadline deadline(*db, request_time_limit_ms(c, m));
  s->columns = std::move(q.columns);
  s->row_length = q.row_length;
  s->database = number;
  s->rows_left = row_limit == 0 ? 1 : row_limit;
  if (brenvox::ErrorCode failed = 0; !step_statement(*s->statement, &s->row_pending, &error, &failed)) {
    c.server().log("connection %u: select: %s", c.id(), error.c_str());
    c.open_selects().give_back(std::move(s->statement));
    return error_reply(failed);
  }
  OpenSelect* raw = s.get();
  return next_block(c, std::move(s), raw, 0, request_header_word(c, m, kRequestCapacityOffset), true);
}

// Most records one connection looks requests up by; a procedure sends a
// few dozen texts.
constexpr std::size_t kMaxKeptRecords = 256;

// A request whose record differs from one with a kept translation only in
// its literals' values is answered without reading it into a tree; none
// when no kept record fits.
std::optional<Reply> select_by_bytes(ServerConnection& c, std::span<const std::uint8_t> m) {
  if (m.size() < kRequestBaseOffset + 4 - t) return std::nullopt;
  const std::uint32_t sent = request_header_word(c, m, kRequestBaseOffset);
  if (sent < t) return std::nullopt;
  const std::span<const std::uint8_t> record = m.first(request_bytes_before_session_formats(m));
  const std::uint32_t size = static_cast<std::uint32_t>(t + record.size()), base = sent - static_cast<std::uint32_t>(t);
  for (const query::KeptRecord& kept : c.kept_records()) {
    if (kept.size != size || kept.base != base || kept.order != c.client_order()) continue;
    DatabaseHandle* handle = c.databases().handle(kept.database, Snapshot::held);
    if (!handle) return std::nullopt;
    store::Connection* db = handle->db();
    const SnapshotRelease release(*db);
    query::TranslatedQuery q;
    if (!query::translate_select_by_bytes(handle->tables(), kept.database, dialect_of(*db), record, t, base,
                                          kept.order, kept.literals, &q))
      continue;
    // kept is not used past here: answering may not change the list.
    const std::uint32_t number = kept.database, row_limit = kept.row_limit;
    return run_select(c, m, *handle, number, q, row_limit);
  }
  return std::nullopt;
}

// Keeps the record of a request whose translation was kept for lookups by
// its bytes.
void keep_record(ServerConnection& c, const StatementRequest& request, std::uint32_t number, std::uint32_t row_limit,
                 std::vector<query::KeptLiteral> literals) {
  std::vector<query::KeptRecord>& records = c.kept_records();
  const std::uint32_t size = static_cast<std::uint32_t>(request.record.size());
  for (const query::KeptRecord& kept : records)
    if (kept.size == size && kept.base == request.base && kept.order == request.order && kept.database == number &&
        kept.row_limit == row_limit && kept.literals.size() == literals.size() &&
        std::equal(kept.literals.begin(), kept.literals.end(), literals.begin(),
                   [](const query::KeptLiteral& a, const query::KeptLiteral& b) {
                     return a.offset == b.offset && a.length == b.length && a.type == b.type &&
                            a.is_null == b.is_null;
                   }))
      return;
  if (records.size() >= kMaxKeptRecords) records.clear();
  records.push_back({size, request.base, request.order, number, row_limit, std::move(literals)});
}

}  // namespace

Reply handle_select(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  if (auto answered = select_by_bytes(c, m)) return *std::move(answered);
  StatementRequest request;
  if (!read_statement_request(c, m, request)) return error_reply(brenvox::err::kRecordInconsistent);
  auto* select = std::get_if<brenvox::SelectStatement>(&request.statement);
  if (!select || !select->query || select->query->tables.empty()) return error_reply(brenvox::err::kRecordInconsistent);

  const std::uint32_t number = select->query->tables.front().database;
  // The catalog check, the translation and the select share one snapshot
  // of the database: one read transaction per lookup, not two.
  DatabaseHandle* handle = c.databases().handle(number, Snapshot::held);
  if (!handle) return error_reply(brenvox::err::kUnknownDatabase);
  store::Connection* db = handle->db();
  const SnapshotRelease release(*db);

  query::TranslatedQuery q;
  query::TranslationError why;
  const query::PackedShape shape = request.shape();
  std::optional<std::vector<query::KeptLiteral>> literals;
  if (!query::translate_select_kept(db, handle->tables(), number, *select->query, &q, &why, dialect_of(*db),
                                    &shape, &literals)) {
    c.server().log("connection %u: select: %s", c.id(), why.reason.c_str());
    return error_reply(why.code);
  }
  if (literals) keep_record(c, request, number, select->row_limit, std::move(*literals));
  return run_select(c, m, *handle, number, q, select->row_limit);
}

Reply handle_page_fetch(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  if (m.size() < kFetchStatementOffset + 4 - t) return error_reply(brenvox::err::kRecordInconsistent);
  const std::uint32_t id = request_header_word(c, m, kFetchStatementOffset);
  OpenSelect* s = c.open_selects().find(id);
  if (!s) return error_reply(brenvox::err::kPageMismatch);
  const StatementDeadline deadline(s->statement->connection(), request_time_limit_ms(c, m));
  return next_block(c, nullptr, s, id, request_header_word(c, m, kRequestCapacityOffset), false);
}

Reply handle_release(ServerConnection& c, std::span<const std::uint8_t> m) {
  release_riding(c, m);
  return done_reply(false);
}

}  // namespace dataserver
