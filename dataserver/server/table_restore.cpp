// Restoring a table's rows from a backup file of the server's own.
#include "dataserver/server/table_restore.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/postgresql/backup_rows.h"
#include "dataserver/store/sqlite/column_types.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "dataserver/store/sqlite/table_backup.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Token kinds and secondary keywords of the statement.
constexpr std::uint8_t kInToken = 157, kLocationToken = 206, kFromToken = 202;
// The words that begin a roll forward. They are recognized so that the client hears the function
// is not offered, not that the syntax is wrong.
constexpr std::uint8_t kPartialWord = 106, kUntilWord = 129;
// Database, table and creator, in that order and separated by commas.
constexpr std::size_t kLocationValues = 3;
// "YYYYMMDDTHHMMSSZ", as BACKUP stamps its files.
constexpr std::size_t kStampLength = 16;

// An empty creator stands for the user, and an empty copy for the newest backup file.
struct RestoreRequest {
  std::string database, table, creator, copy;
};

// The statement's words; a refusal reply when it is not one this server
// restores.
std::optional<Reply> parse(const std::vector<TextToken>& t, RestoreRequest* r) {
  // The first two tokens are not looked at here. From there i moves only past tokens that were
  // accepted, so it points at the offending one when syntax() is called.
  std::size_t i = 2;
  const auto syntax = [&] {
    // At the end of the statement the error names a semicolon, whether or not one was written.
    const std::string near = i >= t.size() || t[i].kind == token::kSemicolon ? ";" : std::string(t[i].text);
    return error_detail_reply(0, brenvox::err::kIncorrectSyntax, 0, near.empty() ? "RESTORE" : near, "");
  };
  // Includes the bounds test, so a statement that breaks off early simply matches nothing.
  const auto at = [&](std::uint8_t kind) { return i < t.size() && t[i].kind == kind; };
  const auto text_at = [&](std::string* out) {
    // On a mismatch neither i nor the output changes.
    if (!at(token::kText)) return false;
    *out = std::string(t[i++].text);
    return true;
  };
  if (at(kInToken)) ++i;
  if (!at(kLocationToken)) return syntax();
  ++i;
  std::string* values[kLocationValues] = {&r->database, &r->table, &r->creator};
  for (std::size_t n = 0; n < kLocationValues; ++n) {
    // The result is ignored on purpose: a value left out stays empty, as in a list of database and
    // table without a creator. Whether the required two are there is tested at the end.
    text_at(values[n]);
    // After the third value a further comma is not consumed, and the loop below refuses it.
    if (n + 1 == kLocationValues || !at(token::kComma)) break;
    ++i;
  }
  bool from = false;
  // One FROM is accepted; a second one falls through to the syntax error because from is already
  // set.
  while (i < t.size() && !at(token::kSemicolon)) {
    if (at(kFromToken) && !from) {
      ++i;
      if (!text_at(&r->copy)) return syntax();
      from = true;
    } else if (at(token::kSecondary) && (t[i].sub == kPartialWord || t[i].sub == kUntilWord)) {
      // A roll forward needs a log of changes, which this server keeps none of.
      return error_reply(brenvox::err::kNotImplemented);
    } else {
      return syntax();
    }
  }
  // By now i stands at the end of the statement, so a missing database or table is reported near
  // the semicolon.
  if (r->database.empty() || r->table.empty()) return syntax();
  return std::nullopt;
}

// Where a backup file of the table stands among the others: its stamp and
// its number within the second; nothing for a name BACKUP does not give.
struct CopyOrder {
  // The stamp has a fixed width with the largest unit first, so comparing it as text gives the
  // order in time. The number is kept apart as an integer because as text -10 would sort before
  // -9.
  std::string stamp;
  unsigned number = 0;
  bool operator<(const CopyOrder& o) const { return stamp != o.stamp ? stamp < o.stamp : number < o.number; }
};

// Takes the name apart from both ends: the table and a dash in front, .db behind, then the stamp,
// then an optional number. For table orders, orders-STAMP-12.db gives the stamp and 12, and
// orders-STAMP.db gives 0.
std::optional<CopyOrder> copy_order(std::string_view name, const std::string& table) {
  constexpr std::string_view kSuffix = ".db";
  // The length is tested first, since the index and the cuts below rely on it: for orders the
  // least is 6 + 1 + 16 + 3 = 26 characters. The dash test keeps out a longer table name that
  // begins the same, such as orders_old.
  if (name.size() < table.size() + 1 + kStampLength + kSuffix.size() || name.substr(0, table.size()) != table ||
      name[table.size()] != '-' || !name.ends_with(kSuffix))
    return std::nullopt;
  name.remove_prefix(table.size() + 1);
  name.remove_suffix(kSuffix.size());
  CopyOrder order{std::string(name.substr(0, kStampLength)), 0};
  // Only the shape is checked, with T at index 8, Z at index 15 and digits elsewhere; that is
  // enough for the order.
  for (std::size_t k = 0; k < kStampLength; ++k) {
    const char c = order.stamp[k];
    const bool fits = k == 8 ? c == 'T' : k == kStampLength - 1 ? c == 'Z' : std::isdigit(static_cast<unsigned char>(c));
    if (!fits) return std::nullopt;
  }
  name.remove_prefix(kStampLength);
  if (name.empty()) return order;
  // What remains must be -1 to -99. BACKUP writes no zero and no leading zero, so -0 and -05 are
  // refused. Allowing more backups within a second than BACKUP does now would need a wider range
  // here.
  if (name.size() < 2 || name.size() > 3 || name[0] != '-' || name[1] == '0') return std::nullopt;
  for (const char c : name.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    order.number = order.number * 10 + static_cast<unsigned>(c - '0');
  }
  return order;
}

// Links are not followed: BACKUP makes neither.
bool is_kind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
bool regular_file(const std::string& path) { return is_kind(path, S_IFREG); }

// The code a backend failure answers with.
brenvox::ErrorCode failure_code(const store::Connection& db) {
  // A failure kind without a code of its own gives 0, which callers would take for success, hence
  // the general code.
  const brenvox::ErrorCode code = backend_code::of(db.last_error_kind());
  return code ? code : brenvox::err::kResourcesUnavailable;
}

// The backup file of the table the request names (FROM), or its newest;
// nothing when there is none.
std::optional<std::string> find_copy(const std::string& folder, const std::string& table, const std::string& named) {
  if (!named.empty()) {
    // A name from the client must have the full form of a backup of this very table, which leaves
    // no room for a path of the client's own in the text joined to the folder below.
    if (!copy_order(named, table)) return std::nullopt;
    const std::string path = folder + "/" + named;
    return regular_file(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<CopyOrder> newest;
  std::string newest_name;
  // readdir returns entries in no useful order, so each one is compared with the best so far.
  while (const dirent* entry = ::readdir(dir)) {
    const auto order = copy_order(entry->d_name, table);
    // The file test comes last, so it runs only for a name that would win. A link or folder
    // bearing the newest name is passed over and the next older file is taken.
    if (order && (!newest || *newest < *order) && regular_file(folder + "/" + entry->d_name)) {
      newest = order;
      newest_name = entry->d_name;
    }
  }
  ::closedir(dir);
  if (!newest) return std::nullopt;
  return folder + "/" + newest_name;
}

// Whether the copy holds the table with the columns it has now, by name
// and by the type the file keeps for them.
bool copy_fits(store::Connection& copy, const catalog::CatalogTable& table) {
  // Ordering by cid gives the columns in table order, so they can be compared one by one. If the
  // file has no such table there are no rows, and the n > 0 test at the end refuses it.
  auto columns = copy.prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
  columns->bind(1, table.backend_name);
  std::size_t n = 0;
  store::Step step;
  while ((step = columns->step()) == store::Step::row) {
    // The copy has more columns than the table; fewer are caught by the count at the end.
    if (n >= table.columns.size()) return false;
    const catalog::TableColumn& c = table.columns[n++];
    const auto type = sqlite::declared_type(c.type);
    // The comparison uses the SQLite type even when the table lives on PostgreSQL, because the
    // backup is an SQLite file either way.
    if (!type || columns->text(0) != catalog::backend_name(c.name) || columns->text(1) != *type) return false;
  }
  return step == store::Step::done && n == table.columns.size() && n > 0;
}

// Replaces the table's rows by the copy's inside the backend transaction
// already begun; 0 or the code to answer, with the reason in *error.
brenvox::ErrorCode replace_rows(store::Connection& db, store::Connection& copy, const catalog::CatalogTable& table,
                                std::string* error) {
  // For SQLite each value is a bare placeholder; for PostgreSQL the column's type decides the
  // expression around it.
  const bool postgresql = db.backend() == store::Backend::postgresql;
  std::string names, values;
  for (const catalog::TableColumn& c : table.columns) {
    const std::string separator = names.empty() ? "" : ", ";
    // One list of names serves both the SELECT and the INSERT, so column i of the copy meets value
    // i of the new row whatever the order in either table.
    names += separator + catalog::quoted_backend_name(c.name);
    values += separator + (postgresql ? postgresql::restored_value(c.type) : std::string("?"));
  }
  const std::string quoted = catalog::quoted_backend_name(table.name);
  // From here on the old rows are gone within the transaction, so the caller must roll back on any
  // code other than 0.
  if (!db.execute("DELETE FROM " + quoted, error)) return failure_code(db);
  auto read = copy.prepare("SELECT " + names + " FROM " + quoted + " ORDER BY rowid");
  auto write = db.prepare("INSERT INTO " + quoted + " (" + names + ") VALUES (" + values + ")");
  // Trouble with the copy is answered as a missing backup, trouble with the database by a code of
  // its own. The comma expression stores the reason before giving the code.
  if (!read->ok()) return *error = copy.last_error(), brenvox::err::kNoSuchBackupFound;
  if (!write->ok()) return *error = db.last_error(), brenvox::err::kResourcesUnavailable;
  store::Step step;
  while ((step = read->step()) == store::Step::row) {
    for (int i = 0; i < read->column_count(); ++i) sqlite::copy_value(*read, i, *write);
    if (write->step() != store::Step::done) return *error = db.last_error(), failure_code(db);
    // Makes the one prepared INSERT ready for the next row.
    write->reset();
  }
  // The loop also ends on a read error. Without this test a copy that breaks off halfway would be
  // committed as if it were complete.
  if (step != store::Step::done) return *error = copy.last_error(), brenvox::err::kNoSuchBackupFound;
  return 0;
}

}  // namespace

// Runs its own transaction. It finds the database, the table and the copy and compares the columns
// before it begins to write, so refusals up to that point leave the rows untouched.
Reply restore_table(ServerConnection& c, const std::vector<TextToken>& t) {
  RestoreRequest r;
  if (auto refused = parse(t, &r)) return *refused;
  // Validated before the name is used to open a database file.
  if (!valid_database_name(r.database)) return error_reply(brenvox::err::kUnknownDatabase);
  DatabaseHandle* handle = c.databases().file(r.database);
  if (!handle) return error_reply(brenvox::err::kUnknownDatabase);
  store::Connection& db = *handle->db();
  // The rows a transaction of the client's has read or changed cannot be
  // swapped under it.
  if (db.in_transaction()) return error_reply(brenvox::err::kFunctionNotSupportedInsideUserTransaction);
  // The creator's name also goes into the error below, so the client sees which owner was
  // searched.
  const std::string& creator = r.creator.empty() ? c.user() : r.creator;
  const auto owner = catalog::user_id(&db, creator);
  const auto key = owner ? catalog::find_object(&db, *owner, r.table) : std::nullopt;
  const auto table = key && key_kind(*key) == OK_TABLE ? catalog::read_table(&db, key_id(*key)) : std::nullopt;
  if (!table) return error_detail_reply(0, brenvox::err::kUnknownObject, 0, r.database + "!" + creator + "." + r.table, "");

  // Has to match the folder BACKUP creates, including the backend form of the database's name.
  const std::string folder = c.server().data_dir() + "/backups/" + catalog::backend_name(r.database);
  // A missing folder means there are no backups for the whole database, which has its own answer,
  // apart from a folder without a fitting file.
  if (!is_kind(folder, S_IFDIR)) return error_reply(brenvox::err::kNoBackupDatabaseFound);
  const auto path = find_copy(folder, table->backend_name, r.copy);
  if (!path) return error_reply(brenvox::err::kNoSuchBackupFound);
  std::string error;
  // Read only, so restoring cannot alter the backup.
  auto copy = sqlite::open_database(*path, sqlite::OpenMode::read_only, &error);
  if (!copy || !copy_fits(*copy, *table)) {
    c.server().log("connection %u: %s does not hold table %s as it is now", c.id(), path->c_str(),
                   table->name.c_str());
    return error_reply(brenvox::err::kNoSuchBackupFound);
  }
  if (!db.begin_write(&error)) {
    c.server().log("connection %u: restore of %s: %s", c.id(), table->name.c_str(), error.c_str());
    return error_reply(failure_code(db));
  }
  const brenvox::ErrorCode code = replace_rows(db, *copy, *table, &error);
  // Commits only when the rows were all replaced; a failed commit takes the same way out through
  // the rollback as a failed copy.
  const bool committed = code == 0 && db.commit(&error);
  if (!committed) {
    // A message from the rollback goes into a string of its own, so error still holds the first
    // cause when it is logged.
    std::string ignored;
    db.rollback(&ignored);
    c.server().log("connection %u: restore of %s from %s failed: %s", c.id(), table->name.c_str(), path->c_str(),
                   error.c_str());
    return error_reply(code ? code : failure_code(db));
  }
  c.server().log("connection %u: table %s restored from %s", c.id(), table->name.c_str(), path->c_str());
  return done_reply(false);
}

}  // namespace dataserver
