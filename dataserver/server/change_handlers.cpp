// UPDATE, DELETE and INSERT requests.
#include "dataserver/server/change_handlers.h"

#include <string>
#include <utility>

#include "dataserver/query/change_translator.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/open_selects.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "dataserver/store/sqlite/catalog_store.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/format_errors.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr WireCode kInconsistent = format_code::kRecordInconsistent;
constexpr WireCode kUnknownDatabase = -12040;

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
// client's COMMIT or ROLLBACK.
bool join_transaction(ServerConnection& c, sqlite3* db, std::string* error) {
  if (!c.backend().in_transaction() || !sqlite3_get_autocommit(db)) return true;
  char* message = nullptr;
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : "BEGIN failed";
  sqlite3_free(message);
  return false;
}

}  // namespace

Reply handle_change(ServerConnection& c, std::span<const std::uint8_t> m) {
  brenvox::StatementRecord statement;
  ChangeTarget target;
  if (!read_statement_request(c, m, statement) || !change_target(statement, &target))
    return error_reply(kInconsistent);
  DatabaseHandle* handle = c.databases().handle(target.database);
  if (!handle) return error_reply(kUnknownDatabase);
  sqlite3* db = handle->db();

  // The server checks the user's rights itself, on the target before the
  // translation, which may already move a default's counter on.
  if (auto refused = privilege_refusal(c.user(), *handle, target.table, 0, target.right)) return *refused;
  query::TranslatedChange change;
  query::TranslationError why;
  if (!query::translate_change(db, handle->tables(), target.database, statement, c.user(), &change, &why)) {
    c.server().log("connection %u: change: %s", c.id(), why.reason.c_str());
    return error_reply(why.code);
  }
  for (ObjectKey table : change.tables_read)
    if (auto refused = privilege_refusal(c.user(), *handle, table, 0, PRIV_SELECT)) return *refused;

  std::string error;
  if (!join_transaction(c, db, &error)) {
    c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(code::kResourcesUnavailable);
  }
  sqlite3_stmt* s = c.open_selects().prepare(db, change.sql, &error);
  if (!s) {
    c.server().log("connection %u: change: %s in %s", c.id(), error.c_str(), change.sql.c_str());
    return error_reply(code::kResourcesUnavailable);
  }
  query::bind_parameters(s, change.parameters);
  bool row = false;
  WireCode failed = 0;
  bool done = false;
  {
    const StatementDeadline deadline(db, request_abort_seconds(c, m));
    done = step_statement(s, &row, &error, &failed);
  }
  c.open_selects().give_back(s);
  if (!done) {
    c.server().log("connection %u: change: %s", c.id(), error.c_str());
    return error_reply(failed);
  }
  return rows_affected_reply(static_cast<std::uint32_t>(sqlite3_changes(db)));
}

}  // namespace dataserver
