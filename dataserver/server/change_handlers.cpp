// UPDATE, DELETE and INSERT requests.
#include "dataserver/server/change_handlers.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/query/change_translator.h"
#include "dataserver/query/kept_translations.h"
#include "dataserver/query/row_encoder.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/long_value_requests.h"
#include "dataserver/server/open_selects.h"
#include "dataserver/server/peer_byte_order.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_privileges.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

struct ChangeTarget {
  std::uint32_t database = 0;
  ObjectKey table = 0;
  std::uint32_t right = 0;
};

// The database the record changes and the right it needs; false for a
// record of another kind.
bool change_target(const brenvox::StatementRecord& statement, ChangeTarget* out) {
  if (const auto* u = std::get_if<brenvox::UpdateStatement>(&statement))
    *out = {u->table.database, u->table.table, PRIV_UPDATE};
  else if (const auto* d = std::get_if<brenvox::DeleteStatement>(&statement))
    *out = {d->table.database, d->table.table, PRIV_DELETE};
  else if (const auto* r = std::get_if<brenvox::InsertRowStatement>(&statement))
    *out = {r->table.database, r->table.table, PRIV_INSERT};
  else if (const auto* q = std::get_if<brenvox::InsertQueryStatement>(&statement))
    *out = {q->table.database, q->table.table, PRIV_INSERT};
  else return false;
  return true;
}

// A change inside the client's open transaction joins it: the database
// file's own transaction starts with the first change and ends with the
// client's COMMIT or ROLLBACK. It takes the file's write lock at once, so a
// transaction never fails halfway for a lock another one took after it
// read. 0, or the code to answer.
brenvox::ErrorCode begin_write(store::Connection* db, std::string* error) {
  if (db->begin_write(error)) return 0;
  const brenvox::ErrorCode failed = backend_code::of(db->last_error_kind());
  return failed ? failed : brenvox::err::kResourcesUnavailable;
}

brenvox::ErrorCode join_transaction(ServerConnection& c, store::Connection* db, std::string* error) {
  if (!c.backend().in_transaction() || db->in_transaction()) return 0;
  return begin_write(db, error);
}

// The backend transaction a change opens for itself outside the client's:
// rolled back on every path but commit.
class OwnTransaction {
 public:
  explicit OwnTransaction(store::Connection* db) : db_(db) {}
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  ~OwnTransaction() {
    if (db_) db_->rollback(nullptr);
  }
  bool commit(std::string* error) {
    if (db_ && !db_->commit(error)) return false;
    db_ = nullptr;
    return true;
  }

 private:
  store::Connection* db_;
};

// The table's right, or else that right on every column the statement
// writes (column grants); the table's refusal when neither holds.
std::optional<std::vector<std::uint8_t>> column_refusal(const std::string& user, DatabaseHandle& handle,
                                                        const query::TranslatedChange& change, std::uint32_t right) {
  auto refused = privilege_refusal(user, handle, change.target, 0, right);
  if (!refused || change.columns_written.empty()) return refused;
  for (std::uint16_t column : change.columns_written)
    if (privilege_refusal(user, handle, change.target, column, right)) return refused;
  return std::nullopt;
}

// The table's right, or else that right on one of its columns; the
// table's refusal when the user holds neither.
std::optional<std::vector<std::uint8_t>> target_refusal(const std::string& user, DatabaseHandle& handle,
                                                        const ChangeTarget& target) {
  auto refused = privilege_refusal(user, handle, target.table, 0, target.right);
  if (!refused) return refused;
  handle.tables().revalidate(handle.db());
  if (const catalog::CatalogTable* table = handle.tables().find_relation(handle.db(), target.table))
    for (const catalog::TableColumn& column : table->columns)
      if (!privilege_refusal(user, handle, target.table, column.number, target.right)) return std::nullopt;
  return refused;
}

// The backend's failure to read the catalog, as a reply.
Reply catalog_unread_reply(store::Connection* db) {
  const brenvox::ErrorCode failed = backend_code::of(db->last_error_kind());
  return error_reply(failed ? failed : brenvox::err::kResourcesUnavailable);
}

// Where the target's rows belong to the users a column names and the user
// holds less than every right on the table, an UPDATE or DELETE touches
// only the user's own rows: *own is set to them. The refusal when the
// catalog cannot be read or the column is gone, which leaves no row the
// user's.
std::optional<Reply> own_rows_limit(const std::string& user, DatabaseHandle& handle, const ChangeTarget& target,
                                    std::optional<query::OwnRows>* own) {
  if (target.right == PRIV_INSERT || key_kind(target.table) != OK_TABLE) return std::nullopt;
  store::Connection* db = handle.db();
  const std::string* column = handle.tables().row_owner_column(db, key_id(target.table));
  if (!column) return catalog_unread_reply(db);
  if (column->empty()) return std::nullopt;
  const std::optional<bool> every_right = handle.holds_every_right(user, target.table);
  if (!every_right) return catalog_unread_reply(db);
  if (*every_right) return std::nullopt;
  const catalog::CatalogTable* table = handle.tables().find_relation(db, target.table);
  if (!table) return error_reply(brenvox::err::kRecordInconsistent);
  for (const catalog::TableColumn& c : table->columns)
    if (catalog::name_key(c.name) == catalog::name_key(*column)) {
      *own = query::OwnRows{c.number, user};
      return std::nullopt;
    }
  return privilege_error_reply(object_violation(target.right), table->name);
}

// The refusal of a change limited to the user's rows that writes the
// column naming their user, or would touch a row of another user.
std::optional<Reply> foreign_row_refusal(ServerConnection& c, DatabaseHandle& handle, const ChangeTarget& target,
                                         const query::TranslatedChange& change, const query::OwnRows& own) {
  for (std::uint16_t column : change.columns_written)
    if (column == own.owner_column) {
      const ErrorWord word = error_word(privilege_error_code(target.right, 0), brenvox::err::kColumnPrivilegeViolation);
      return privilege_error_reply(word, privilege_subject(handle, word, target.table, column));
    }
  std::string error;
  std::unique_ptr<store::Statement> s = c.open_selects().prepare(handle.db(), change.foreign_row_sql, &error);
  if (!s) {
    c.server().log("connection %u: change: %s in %s", c.id(), error.c_str(), change.foreign_row_sql.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  query::bind_parameters(*s, change.foreign_row_parameters, query::BoundBytes::borrowed);
  bool foreign = false;
  brenvox::ErrorCode failed = 0;
  const bool done = step_statement(*s, &foreign, &error, &failed);
  c.open_selects().give_back(std::move(s));
  if (!done) {
    if (failed != brenvox::err::kLocked) c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(failed);
  }
  if (!foreign) return std::nullopt;
  const ErrorWord word = object_violation(target.right);
  return privilege_error_reply(word, privilege_subject(handle, word, target.table, 0));
}

// The inserted row's RETURNING columns, read back as the backend stored
// them, in one last block of the client's row layout.
Reply returned_row_reply(ServerConnection& c, DatabaseHandle& handle, std::uint32_t database,
                         const brenvox::InsertRowStatement& insert) {
  store::Connection* db = handle.db();
  query::ReturningRead read;
  query::TranslationError why;
  if (!query::translate_returning(db, handle.tables(), database, insert, &read, &why, dialect_of(*db))) {
    c.server().log("connection %u: returning: %s", c.id(), why.reason.c_str());
    return error_reply(why.code);
  }
  std::string error;
  std::unique_ptr<store::Statement> s = c.open_selects().prepare(db, read.sql, &error);
  if (!s) {
    c.server().log("connection %u: returning: %s in %s", c.id(), error.c_str(), read.sql.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  s->bind(1, db->last_insert_id());
  bool on_row = false;
  brenvox::ErrorCode failed = 0;
  std::vector<std::uint8_t> row(read.row_length);
  const query::LongValueKeeper keep_long = long_value_keeper(c, database);
  const bool read_back = step_statement(*s, &on_row, &error, &failed) && on_row &&
                         query::encode_row(*s, read.columns, row.data(), read.row_length, &keep_long);
  c.open_selects().give_back(std::move(s));
  if (!read_back) {
    c.server().log("connection %u: returning: the inserted row was not read back", c.id());
    return error_reply(failed ? failed : brenvox::err::kResourcesUnavailable);
  }
  c.set_reply_columns(read.columns);
  RowBlockHeader header;
  header.row_count = 1;
  header.row_length = read.row_length;
  header.last = true;
  Reply m = row_block_reply(header, row.size());
  std::memcpy(m.data() + (kRowBlockHeaderBytes - kMessageTransportBytes), row.data(), row.size());
  return m;
}

}  // namespace

Reply handle_change(ServerConnection& c, std::span<const std::uint8_t> m) {
  StatementRequest request;
  brenvox::StatementRecord& statement = request.statement;
  ChangeTarget target;
  if (!read_statement_request(c, m, request) || !change_target(statement, &target))
    return error_reply(brenvox::err::kRecordInconsistent);
  DatabaseHandle* handle = c.databases().handle(target.database);
  if (!handle) return error_reply(brenvox::err::kUnknownDatabase);
  store::Connection* db = handle->db();
  if (auto* row = std::get_if<brenvox::InsertRowStatement>(&statement); row && c.server().settings().big_endian_peer) {
    const catalog::CatalogTable* table = handle->tables().find_relation(db, target.table);
    if (!table || !inserted_row_from_big_endian(*row, *table)) return error_reply(brenvox::err::kRecordInconsistent);
  }

  // The server checks the user's rights itself: a user with no right on the
  // target is refused before the translation, which may already move a
  // default's counter on; column grants are checked on the columns written.
  if (auto refused = target_refusal(c.user(), *handle, target)) return *refused;
  std::optional<query::OwnRows> own;
  if (auto refused = own_rows_limit(c.user(), *handle, target, &own)) return *refused;
  query::TranslatedChange change;
  query::TranslationError why;
  const query::PackedShape shape = request.shape();
  const bool translated =
      own ? query::translate_own_rows_change(db, handle->tables(), target.database, statement, *own, &change, &why,
                                             dialect_of(*db))
          : query::translate_change_kept(db, handle->tables(), target.database, statement, c.user(), &change, &why,
                                         dialect_of(*db), &shape);
  if (!translated) {
    if (why.code != brenvox::err::kLocked) c.server().log("connection %u: change: %s", c.id(), why.reason.c_str());
    return error_reply(why.code);
  }
  if (auto refused = column_refusal(c.user(), *handle, change, target.right)) return *refused;
  if (!take_long_values(c, target.database, change.parameters, &why.reason)) {
    c.server().log("connection %u: change: %s", c.id(), why.reason.c_str());
    return error_reply(brenvox::err::kRecordInconsistent);
  }
  for (ObjectKey table : change.tables_read)
    if (auto refused = privilege_refusal(c.user(), *handle, table, 0, PRIV_SELECT)) return *refused;

  std::string error;
  // Counters that the statement numbers its rows from move on in the same
  // backend transaction as the rows, so that no other insert reads them in
  // between, and a change of the user's own rows looks for another's in the
  // one it changes; outside the client's transaction the change opens its own.
  brenvox::ErrorCode failed = join_transaction(c, db, &error);
  const bool own_transaction =
      !failed && (!change.counters_to_advance.empty() || own) && !db->in_transaction();
  if (own_transaction) failed = begin_write(db, &error);
  if (failed) {
    if (failed != brenvox::err::kLocked) c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(failed);
  }
  OwnTransaction transaction(own_transaction ? db : nullptr);
  if (own)
    if (auto refused = foreign_row_refusal(c, *handle, target, change, *own)) return *refused;
  std::unique_ptr<store::Statement> s = c.open_selects().prepare(db, change.sql, &error);
  if (!s) {
    c.server().log("connection %u: change: %s in %s", c.id(), error.c_str(), change.sql.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  query::bind_parameters(*s, change.parameters, query::BoundBytes::borrowed);
  bool row = false;
  bool done = false;
  {
    const StatementDeadline deadline(*db, request_time_limit_ms(c, m));
    done = step_statement(*s, &row, &error, &failed);
  }
  c.open_selects().give_back(std::move(s));
  if (!done) {
    if (failed != brenvox::err::kLocked) c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(failed);
  }
  if (const auto* row = std::get_if<brenvox::InsertRowStatement>(&statement); row && !row->returning.empty())
    return returned_row_reply(c, *handle, target.database, *row);
  const int changed = static_cast<int>(db->rows_changed());
  for (const std::uint32_t counter : change.counters_to_advance)
    if (changed > 0 && !catalog::take_counter_values(db, counter, changed, &error)) {
      c.server().log("connection %u: change: %s", c.id(), error.c_str());
      return error_reply(brenvox::err::kResourcesUnavailable);
    }
  if (!transaction.commit(&error)) {
    c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  return rows_affected_reply(static_cast<std::uint32_t>(changed));
}

}  // namespace dataserver
