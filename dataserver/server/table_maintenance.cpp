// REORG, BACKUP, CHECK, OPEN and CLOSE TABLE on the backend.
#include "dataserver/server/table_maintenance.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/sqlite/database_files.h"
#include "dataserver/store/sqlite/sqlite_statement.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/format_errors.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr WireCode kUnknownTable = -12034;
constexpr WireCode kObjectPrivilege = -551;
constexpr WireCode kDbaOrCreator = -12073;
constexpr WireCode kIncorrectSyntax = -10101;
constexpr WireCode kBackendFailed = code::kResourcesUnavailable;
constexpr WireCode kTableInconsistent = format_code::kRecordInconsistent;

// REORG record.
constexpr std::size_t kReorgDatabaseAt = 48, kReorgCreatorAt = 80, kReorgTableAt = 112, kReorgSize = 152;
// BACKUP, CHECK, OPEN and CLOSE record.
constexpr std::size_t kTableAt = 52, kAccessAt = 58, kTableRequestSize = 60;
constexpr std::uint8_t kAccessReadOnly = 1;

constexpr const char* kBackupsFolder = "/backups";
constexpr mode_t kFolderMode = 0700, kFileMode = 0600;
// Backups of one table within one second get these many numbered names.
constexpr int kSameSecondBackups = 100;

DefinitionOutcome done() { return {}; }

std::string quoted(const std::string& name) { return "\"" + catalog::backend_name(name) + "\""; }

// A column name as the backend reports it, quoted with any quote doubled.
std::string quoted_column(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) out += c == '"' ? std::string(2, c) : std::string(1, c);
  return out + "\"";
}

// The table of the request's key, with its owner; refused when there is none.
std::optional<DefinitionOutcome> find_table(DefinitionRequest& r, ObjectKey key,
                                            std::optional<catalog::CatalogTable>* table) {
  if (!r.has(kTableRequestSize) || key_kind(key) != OK_TABLE) return definition_refused(kUnknownTable, "not a table");
  *table = catalog::read_table(r.database.db(), key_id(key));
  if (!*table) return definition_refused(kUnknownTable, "no table " + std::to_string(key));
  return std::nullopt;
}

std::optional<DefinitionOutcome> rights_refusal(DefinitionRequest& r, ObjectKey key, std::uint32_t required) {
  const ErrorWord word = r.database.missing_right(r.connection.user(), key, 0, required);
  if (word == 0) return std::nullopt;
  return definition_refused(status_code(word), "missing right", status_high(word));
}

// Only the table's owner or an administrator maintains it.
std::optional<DefinitionOutcome> maintainer_refusal(DefinitionRequest& r, ObjectKey key) {
  const auto object = catalog::object_owner(r.database.db(), key);
  if (!object) return definition_refused(kUnknownTable, "no object " + std::to_string(key));
  if (!r.user.dba && object->owner != r.user.id)
    return definition_refused(kObjectPrivilege, object->name + ": not the owner", kDbaOrCreator);
  return std::nullopt;
}

bool make_folder(const std::string& path) { return ::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST; }

// A new, private file for a backup of the table: the server names it from
// validated names and the time, never from anything else the client sends.
std::optional<std::string> new_backup_file(const std::string& data_dir, const std::string& database,
                                           const std::string& table) {
  const std::string folder = data_dir + kBackupsFolder;
  const std::string database_folder = folder + "/" + catalog::backend_name(database);
  if (!make_folder(folder) || !make_folder(database_folder)) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  for (int n = 0; n < kSameSecondBackups; ++n) {
    std::string path = database_folder + "/" + catalog::backend_name(table) + "-" + stamp;
    if (n > 0) path += "-" + std::to_string(n);
    path += ".db";
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// A declared backend type that may be written again as it is.
bool plain_type(const std::string& type) {
  for (const char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '(' && c != ')' && c != ',') return false;
  return true;
}

// Copies the table's rows, as the source transaction sees them, into a
// table of the same name and columns in the open file.
bool copy_table(sqlite3* source, sqlite3* target, const catalog::CatalogTable& table, std::string* error) {
  std::string columns, create, marks;
  {
    const std::string pragma = "PRAGMA table_info(" + quoted(table.name) + ")";
    sqlite::Statement info(source, pragma.c_str());
    while (info.step() == SQLITE_ROW) {
      const std::string name = info.text(1), type = info.text(2);
      const std::string separator = columns.empty() ? "" : ", ";
      columns += separator + quoted_column(name);
      create += separator + quoted_column(name) + (plain_type(type) && !type.empty() ? " " + type : "");
      marks += separator + "?";
    }
  }
  if (columns.empty()) return *error = "no columns", false;
  const std::string create_sql = "CREATE TABLE " + quoted(table.name) + " (" + create + ")";
  if (!sqlite::exec_sql(target, "BEGIN", error) || !sqlite::exec_sql(target, create_sql.c_str(), error)) return false;
  const std::string select_sql = "SELECT " + columns + " FROM " + quoted(table.name);
  const std::string insert_sql = "INSERT INTO " + quoted(table.name) + " VALUES (" + marks + ")";
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  bool ok = sqlite3_prepare_v2(source, select_sql.c_str(), -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(target, insert_sql.c_str(), -1, &write, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  while (ok && (step = sqlite3_step(read)) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(read); ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
    ok = sqlite3_step(write) == SQLITE_DONE && sqlite3_reset(write) == SQLITE_OK;
  }
  ok = ok && step == SQLITE_DONE;
  if (!ok) *error = std::string(sqlite3_errmsg(source)) + "; " + sqlite3_errmsg(target);
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  return ok && sqlite::exec_sql(target, "COMMIT", error);
}

}  // namespace

DatabaseHandle* reorg_database(ServerConnection& c, const std::vector<std::uint8_t>& record) {
  if (record.size() < kReorgSize) return nullptr;
  const auto* start = reinterpret_cast<const char*>(record.data() + kReorgDatabaseAt);
  const std::string name(start, strnlen(start, kReorgCreatorAt - kReorgDatabaseAt));
  return valid_database_name(name) ? c.databases().file(name) : nullptr;
}

DefinitionOutcome reorg_table_change(DefinitionRequest& r) {
  if (!r.has(kReorgSize)) return definition_refused(kIncorrectSyntax, "short request");
  sqlite3* db = r.database.db();
  const std::string creator = r.name(kReorgCreatorAt), name = r.name(kReorgTableAt);
  const auto owner = creator.empty() ? std::optional<std::int64_t>(r.user.id) : catalog::user_id(db, creator);
  const auto key = owner ? catalog::find_object(db, *owner, name) : std::nullopt;
  if (!key || key_kind(*key) != OK_TABLE) return definition_refused(kUnknownTable, "no table " + name);
  if (auto refused = maintainer_refusal(r, *key)) return *refused;
  const auto table = catalog::read_table(db, key_id(*key));
  if (!table) return definition_refused(kUnknownTable, "no table " + name);
  std::string error;
  const std::string reindex = "REINDEX " + quoted(table->name), analyze = "ANALYZE " + quoted(table->name);
  if (!sqlite::exec_sql(db, reindex.c_str(), &error) || !sqlite::exec_sql(db, analyze.c_str(), &error))
    return definition_refused(kBackendFailed, error);
  return done();
}

DefinitionOutcome backup_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  if (auto refused = rights_refusal(r, key, PRIV_SELECT)) return *refused;
  if (auto refused = maintainer_refusal(r, key)) return *refused;
  const std::string* database = r.connection.databases().name(r.u32(definition_field::kDatabase));
  if (!database) return definition_refused(kUnknownTable, "database not open");
  const auto path = new_backup_file(r.connection.server().data_dir(), *database, table->name);
  if (!path) return definition_refused(kBackendFailed, std::string("no backup file: ") + std::strerror(errno));
  sqlite3* target = nullptr;
  std::string error;
  const bool ok = sqlite3_open_v2(path->c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) ==
                      SQLITE_OK &&
                  copy_table(r.database.db(), target, *table, &error);
  if (target && error.empty() && !ok) error = sqlite3_errmsg(target);
  sqlite3_close(target);
  if (!ok) {
    ::unlink(path->c_str());
    return definition_refused(kBackendFailed, error);
  }
  r.connection.server().log("connection %u: table %s backed up to %s", r.connection.id(), table->name.c_str(),
                            path->c_str());
  return done();
}

DefinitionOutcome check_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  if (auto refused = rights_refusal(r, key, PRIV_SELECT | PRIV_UPDATE | PRIV_DELETE)) return *refused;
  const std::string pragma = "PRAGMA integrity_check(" + quoted(table->name) + ")";
  sqlite::Statement check(r.database.db(), pragma.c_str());
  std::string faults;
  while (check.step() == SQLITE_ROW) {
    const std::string line = check.text(0);
    if (line != "ok") faults += (faults.empty() ? "" : "; ") + line;
  }
  if (!faults.empty()) return definition_refused(kTableInconsistent, table->name + ": " + faults);
  return done();
}

DefinitionOutcome open_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  if (r.u8(kAccessAt) == kAccessReadOnly) {
    if (auto refused = rights_refusal(r, key, PRIV_SELECT)) return *refused;
    return done();
  }
  // Changing access needs one of the rights that change rows.
  for (const std::uint32_t right : {PRIV_INSERT, PRIV_UPDATE, PRIV_DELETE})
    if (r.database.missing_right(r.connection.user(), key, 0, right) == 0) return done();
  return definition_refused(kObjectPrivilege, table->name + ": no right to change rows");
}

DefinitionOutcome close_table_change(DefinitionRequest& r) {
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, r.u32(kTableAt), &table)) return *refused;
  return done();
}

}  // namespace dataserver
