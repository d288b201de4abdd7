// REORG, BACKUP, CHECK, OPEN and CLOSE TABLE on the backend.
#include "dataserver/server/table_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "dataserver/store/database_names.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/sqlite/table_backup.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// REORG record.
constexpr std::size_t kReorgDatabaseAt = 48, kReorgCreatorAt = 80, kReorgTableAt = 112, kReorgSize = 152;
// BACKUP, CHECK, OPEN and CLOSE record.
constexpr std::size_t kTableAt = 52, kAccessAt = 58, kTableRequestSize = 60;
// Any other access value is handled as a request to change rows.
constexpr std::uint8_t kAccessReadOnly = 1;

// RESTORE builds the same path under the data folder for itself, so a change here has to be made
// there too.
constexpr const char* kBackupsFolder = "/backups";
// Folders and files are open to the server's own account only.
constexpr mode_t kFolderMode = 0700, kFileMode = 0600;
// Backups of one table within one second get these many numbered names.
constexpr int kSameSecondBackups = 100;

// Success with no number to report, unlike the table changes that return an id or a column number.
DefinitionOutcome done() { return {}; }

// The table of the request's key, with its owner; refused when there is none.
std::optional<DefinitionOutcome> find_table(DefinitionRequest& r, ObjectKey key,
                                            std::optional<catalog::CatalogTable>* table) {
  // The size test covers the fields callers read after this call as well, such as the access byte
  // at 58.
  if (!r.has(kTableRequestSize) || key_kind(key) != OK_TABLE) return definition_refused(brenvox::err::kUnknownObject, "not a table");
  *table = catalog::read_table(r.database.db(), key_id(key));
  // A key of the right kind can still name a table the catalog does not have.
  if (!*table) return definition_refused(brenvox::err::kUnknownObject, "no table " + std::to_string(key));
  return std::nullopt;
}

// missing_right answers 0 when the user holds what is required; any other word is passed on to
// build the refusal.
std::optional<DefinitionOutcome> rights_refusal(DefinitionRequest& r, ObjectKey key, std::uint32_t required) {
  const ErrorWord word = r.database.missing_right(r.connection.user(), key, 0, required);
  if (word == 0) return std::nullopt;
  return definition_rights_refused(r, key, word);
}

// Only the table's owner or an administrator maintains it.
std::optional<DefinitionOutcome> maintainer_refusal(DefinitionRequest& r, ObjectKey key) {
  // The object is looked up even for an administrator, who skips the owner comparison but not the
  // test that it exists.
  const auto object = catalog::object_owner(r.database.db(), key);
  if (!object) return definition_refused(brenvox::err::kUnknownObject, "no object " + std::to_string(key));
  if (!r.user.dba && object->owner != r.user.id)
    return definition_refused(brenvox::err::kObjectPrivilege, object->name + ": not the owner", brenvox::err::kDbaOrCreator);
  return std::nullopt;
}

// A folder that is already there counts as made. mkdir also reports EEXIST for a plain file of
// that name, in which case the next step inside that path fails.
bool make_folder(const std::string& path) { return ::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST; }

// A new, private file for a backup of the table: the server names it from
// validated names and the time, never from anything else the client sends.
std::optional<std::string> new_backup_file(const std::string& data_dir, const std::string& database,
                                           const std::string& table) {
  const std::string folder = data_dir + kBackupsFolder;
  const std::string database_folder = folder + "/" + catalog::backend_name(database);
  // mkdir makes one level at a time, so the common folder has to come before the database's own.
  if (!make_folder(folder) || !make_folder(database_folder)) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // UTC keeps the stamps in order of time whatever the server's time zone, which RESTORE needs to
  // find the newest copy.
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  // The first backup within a second has no number and the next ones get -1 to -99, so the table
  // orders gives orders-STAMP.db, then orders-STAMP-1.db. copy_order in the restore code reads
  // back exactly this form, with at most two digits.
  for (int n = 0; n < kSameSecondBackups; ++n) {
    std::string path = database_folder + "/" + catalog::backend_name(table) + "-" + stamp;
    if (n > 0) path += "-" + std::to_string(n);
    path += ".db";
    // Creating with O_EXCL is itself the test for a free name, so two backups running at once
    // cannot get the same file. The descriptor is closed because the writer takes the path; the
    // empty file left behind holds the name.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; a full disk or a missing right would fail the
    // same way each time.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Works on the raw record because REORG gives its database by name, not by number. The name field
// is 32 bytes (80 - 48) and may lack a closing zero. The name is validated before it reaches
// file(), and a short record, a bad name and a database that does not open all give null.
DatabaseHandle* reorg_database(ServerConnection& c, const std::vector<std::uint8_t>& record) {
  if (record.size() < kReorgSize) return nullptr;
  const auto* start = reinterpret_cast<const char*>(record.data() + kReorgDatabaseAt);
  const std::string name(start, strnlen(start, kReorgCreatorAt - kReorgDatabaseAt));
  return valid_database_name(name) ? c.databases().file(name) : nullptr;
}

DefinitionOutcome reorg_table_change(DefinitionRequest& r) {
  if (!r.has(kReorgSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short request");
  store::Connection* db = r.database.db();
  const std::string creator = r.name(kReorgCreatorAt), name = r.name(kReorgTableAt);
  // Without a creator the table is looked for among the user's own. An unknown creator gives no
  // owner and hence no key, and ends in the same refusal as an unknown table.
  const auto owner = creator.empty() ? std::optional<std::int64_t>(r.user.id) : catalog::user_id(db, creator);
  const auto key = owner ? catalog::find_object(db, *owner, name) : std::nullopt;
  if (!key || key_kind(*key) != OK_TABLE) return definition_refused(brenvox::err::kUnknownObject, "no table " + name);
  if (auto refused = maintainer_refusal(r, *key)) return *refused;
  const auto table = catalog::read_table(db, key_id(*key));
  if (!table) return definition_refused(brenvox::err::kUnknownObject, "no table " + name);
  std::string error;
  // The statements are built from the name the catalog holds, quoted, not from the text of the
  // request.
  const std::string quoted = catalog::quoted_backend_name(table->name);
  // The way to rebuild indexes depends on the backend, so the dialect words it, while ANALYZE is
  // the same text for all.
  const std::string reindex = dialect_of(*db).reindex(quoted), analyze = "ANALYZE " + quoted;
  // If the rebuild fails, ANALYZE is not run.
  if (!db->execute(reindex.c_str(), &error) || !db->execute(analyze.c_str(), &error))
    return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return done();
}

// The checks all come before the file is made, because a rollback of the backend transaction would
// not remove a file.
DefinitionOutcome backup_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  if (auto refused = rights_refusal(r, key, PRIV_SELECT)) return *refused;
  if (auto refused = maintainer_refusal(r, key)) return *refused;
  // The request carries the database's number; its name is needed for the folder.
  const std::string* database = r.connection.databases().name(r.u32(definition_field::kDatabase));
  if (!database) return definition_refused(brenvox::err::kUnknownObject, "database not open");
  const auto path = new_backup_file(r.connection.server().data_dir(), *database, table->name);
  if (!path) return definition_refused(brenvox::err::kResourcesUnavailable, std::string("no backup file: ") + std::strerror(errno));
  std::vector<sqlite::BackupColumn> columns;
  for (const catalog::TableColumn& c : table->columns) columns.push_back({catalog::backend_name(c.name), c.type});
  store::Connection& db = *r.database.db();
  const std::string backend_table = catalog::backend_name(table->name);
  // The dialect of the table's own backend reads the rows, but the copy is written as an SQLite
  // file for each backend, which is what RESTORE opens.
  const auto rows = dialect_of(db).backup_rows(db, backend_table, columns);
  std::string error;
  // On failure the file has to go: left in place, a half-written copy would have the newest name,
  // and RESTORE picks by name.
  if (!sqlite::write_backup(*path, backend_table, columns, *rows, &error)) {
    ::unlink(path->c_str());
    return definition_refused(brenvox::err::kResourcesUnavailable, error);
  }
  r.connection.server().log("connection %u: table %s backed up to %s", r.connection.id(), table->name.c_str(),
                            path->c_str());
  return done();
}

DefinitionOutcome check_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  // These rights are asked for together in one mask, where opening for change asks for them one by
  // one because a single one is enough.
  if (auto refused = rights_refusal(r, key, PRIV_SELECT | PRIV_UPDATE | PRIV_DELETE)) return *refused;
  // An empty text means no faults; otherwise the text goes into the refusal behind the table's
  // name.
  const std::string faults = r.database.db()->table_faults(catalog::backend_name(table->name));
  if (!faults.empty()) return definition_refused(brenvox::err::kRecordInconsistent, table->name + ": " + faults);
  return done();
}

DefinitionOutcome open_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kTableAt);
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, key, &table)) return *refused;
  // Read-only access is settled here. Any other value goes on to the loop, which stops at the
  // first right held, so a user with only the delete right can open the table for change.
  if (r.u8(kAccessAt) == kAccessReadOnly) {
    if (auto refused = rights_refusal(r, key, PRIV_SELECT)) return *refused;
    return done();
  }
  // Changing access needs one of the rights that change rows.
  for (const std::uint32_t right : {PRIV_INSERT, PRIV_UPDATE, PRIV_DELETE})
    if (r.database.missing_right(r.connection.user(), key, 0, right) == 0) return done();
  return definition_refused(brenvox::err::kObjectPrivilege, table->name + ": no right to change rows");
}

// Opening left nothing to release, so this only confirms that the table exists, and asks for no
// rights.
DefinitionOutcome close_table_change(DefinitionRequest& r) {
  std::optional<catalog::CatalogTable> table;
  if (auto refused = find_table(r, r.u32(kTableAt), &table)) return *refused;
  return done();
}

}  // namespace dataserver
