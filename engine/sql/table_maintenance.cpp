// REORG, BACKUP, CHECK, OPEN and CLOSE TABLE at run time: the table is
// resolved with the rights its statement needs, and one request asks the
// dataserver for the work; the statement ends when the server answers.
#include "engine/sql/table_maintenance.h"

#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_requests.h"
#include "engine/dictionary/privileges.h"
#include "engine/dictionary/session_databases.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

// REORG record: the names as written (the database's own name when it is
// open), then whether the database is open in the session.
constexpr std::size_t kReorgDatabaseAt = 48, kReorgCreatorAt = 80, kReorgTableAt = 112, kReorgNotOpenAt = 144;
constexpr std::size_t kReorgSize = 152;
constexpr std::uint32_t kReorgDatabaseOpen = 0, kReorgDatabaseNotOpen = 1;

// BACKUP, CHECK, OPEN and CLOSE record: the table, and OPEN's sharing.
constexpr std::size_t kTableAt = 52, kLockModeAt = 57, kAccessAt = 58, kTableRequestSize = 60;
constexpr std::uint8_t kLockShared = 2, kLockExclusive = 3;
constexpr std::uint8_t kAccessReadOnly = 1, kAccessUpdate = 2, kAccessImport = 3;

bool at(std::uint8_t kind) { return current_token_kind() == kind; }
bool accept(std::uint8_t kind) {
  if (!at(kind)) return false;
  skip_token();
  return true;
}

// Sends the record on the connection and waits for the server's answer.
void send_maintenance(DbmsConnection* connection, std::vector<std::uint8_t> record) {
  DataDefinitionStatement statement;
  statement.record = std::move(record);
  std::uint32_t ignored = 0;
  std::int16_t origin = kOriginClient;
  dictionary::RefusalDetail detail;
  if (const ErrorCode error = dictionary::request_definition(connection, StatementRecord(std::move(statement)),
                                                             &ignored, &origin, &detail))
    raise_refusal(error, origin, detail);
}

// The user holds every right of required on the table; else raises the
// privilege violation naming the missing one and answers false.
bool holds_rights(const OpenDatabaseEntry& db, const ObjectReference& ref, std::uint32_t required) {
  const dictionary::code::ErrorWord word = dictionary::check_column_privileges(*db.dictionary, ref.key, 0, &required);
  if (word == 0) return true;
  raise_word(word, ref.name);
  return false;
}

// The table of a BACKUP, CHECK, OPEN or CLOSE: resolved, and its request
// record begun. A database without a client-side dictionary takes the
// statement as text: *pass_through is set.
bool table_request(std::uint8_t kind, ObjectReference* ref, std::vector<std::uint8_t>* record,
                   std::uintptr_t* pass_through) {
  skip_token();  // the statement's verb
  skip_token();  // TABLE
  *ref = resolve_object(wire::OK_TABLE, false);
  if (!ref->database) return false;
  if (!has_dictionary(ref->database)) {
    *pass_through = reinterpret_cast<std::uintptr_t>(ref->database->connection);
    return false;
  }
  *record = definition_record(kind, kTableRequestSize, *ref->database);
  put_record_u32(*record, kTableAt, ref->key);
  return true;
}

}  // namespace

std::uintptr_t exec_reorg() {
  skip_token();  // REORG
  skip_token();  // TABLE
  ObjectName name;
  if (!read_object_name(&name, false)) return 0;
  SessionRecord* s = current_session();
  OpenDatabaseEntry* db = *name.alias ? find_database_by_alias(name.alias) : s->current_database;
  DbmsConnection* connection = db ? db->connection : s->current_connection;
  if (!connection) return raise_error(err::kNoConnection), 0;
  if (db && !has_dictionary(db)) return reinterpret_cast<std::uintptr_t>(connection);
  std::vector<std::uint8_t> record(kReorgSize, 0);
  record[ddl_record::kKind] = op::kReorg;
  put_record_name(record, kReorgTableAt, name.name);
  if (db) {
    s->statement_database = db;
    const wire::ObjectKey key = find_named_object(*db, name);
    if (key == 0 || wire::key_kind(key) != wire::OK_TABLE)
      return raise_unknown_object(*db, name.owner, name.name), 0;
    if (!ddl_check_creator(*db, key, name.name)) return 0;
    put_record_name(record, kReorgDatabaseAt, dictionary::dd_database_name(*db->dictionary).c_str());
    put_record_name(record, kReorgCreatorAt, name.owner);
    put_record_u32(record, kReorgNotOpenAt, kReorgDatabaseOpen);
  } else {
    // The server resolves the names itself; an unnamed creator is the system.
    put_record_name(record, kReorgDatabaseAt, name.alias);
    put_record_name(record, kReorgCreatorAt, *name.owner ? name.owner : dictionary::kSystemUserName);
    put_record_u32(record, kReorgNotOpenAt, kReorgDatabaseNotOpen);
  }
  send_maintenance(connection, std::move(record));
  return 0;
}

std::uintptr_t exec_backup_table() {
  ObjectReference ref;
  std::vector<std::uint8_t> record;
  std::uintptr_t pass_through = 0;
  if (!table_request(op::kBackupTable, &ref, &record, &pass_through)) return pass_through;
  if (!holds_rights(*ref.database, ref, wire::PRIV_SELECT)) return 0;
  if (!ddl_check_creator(*ref.database, ref.key, ref.name)) return 0;
  send_maintenance(ref.database->connection, std::move(record));
  return 0;
}

std::uintptr_t exec_check_table() {
  ObjectReference ref;
  std::vector<std::uint8_t> record;
  std::uintptr_t pass_through = 0;
  if (!table_request(op::kCheckTable, &ref, &record, &pass_through)) return pass_through;
  if (!holds_rights(*ref.database, ref, wire::PRIV_SELECT | wire::PRIV_UPDATE | wire::PRIV_DELETE)) return 0;
  send_maintenance(ref.database->connection, std::move(record));
  return 0;
}

std::uintptr_t exec_open_table() {
  ObjectReference ref;
  std::vector<std::uint8_t> record;
  std::uintptr_t pass_through = 0;
  if (!table_request(op::kOpenTable, &ref, &record, &pass_through)) return pass_through;
  // Without FOR the table is only named: nothing is asked of the server.
  if (!accept(tok::kFor)) return 0;
  const bool exclusive = !accept(tok::kProtected) && !accept(tok::kShared) && accept(tok::kExclusive);
  std::uint8_t access = kAccessUpdate;
  if (at(tok::kSecondary) && current_token_sub() == sec::kImport) {
    skip_token();
    access = kAccessImport;
  } else if (accept(tok::kReadonly)) {
    access = kAccessReadOnly;
  } else {
    accept(tok::kUpdate);
  }
  record[kLockModeAt] = exclusive ? kLockExclusive : kLockShared;
  record[kAccessAt] = access;
  const OpenDatabaseEntry& db = *ref.database;
  if (access == kAccessReadOnly) {
    if (!holds_rights(db, ref, wire::PRIV_SELECT)) return 0;
  } else {
    // Changing access needs one of the rights that change rows.
    const dictionary::ObjectPrivileges rights = dictionary::user_object_privileges(*db.dictionary, ref.key);
    if (!rights.all_rights && !(rights.word & (wire::PRIV_INSERT | wire::PRIV_UPDATE | wire::PRIV_DELETE)))
      return raise_error_text(err::kObjectPrivilege, ref.name), 0;
  }
  send_maintenance(db.connection, std::move(record));
  return 0;
}

std::uintptr_t exec_close_table() {
  ObjectReference ref;
  std::vector<std::uint8_t> record;
  std::uintptr_t pass_through = 0;
  if (!table_request(op::kCloseTable, &ref, &record, &pass_through)) return pass_through;
  send_maintenance(ref.database->connection, std::move(record));
  return 0;
}

}  // namespace brenvox
