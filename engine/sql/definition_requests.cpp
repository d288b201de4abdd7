// Creation targets, ownership checks and the sending of data-definition
// requests.
#include "engine/sql/definition_requests.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_changes.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/dictionary_requests.h"
#include "engine/dictionary/session_databases.h"
#include "engine/messages/error_record.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

// The privilege sits in the top byte of the word: 0x01000000 grants it, while 0x00FFFFFF does not.
bool holds_resource(const dictionary::DatabaseUserEntry& user) {
  return user.is_dba() || ((user.database_privileges >> 24) & 0xFF) != 0;
}

}  // namespace

bool resolve_create_target(CreateTarget* out) {
  ObjectName name;
  if (!read_object_name(&name, false)) return false;
  OpenDatabaseEntry* db = object_name_database(name);
  if (!db) return false;
  out->database = db;
  out->name = name.name;
  // This must come before the dictionary is dereferenced below. The creator stays empty on this
  // path, so a caller has to look at pass_through before it uses the creator or builds a record.
  if (!has_dictionary(db)) {
    out->pass_through = db->connection;
    return true;
  }
  const dictionary::DatabaseUserEntry& user = *db->dictionary;
  // Without a written owner, the object belongs to the database entry's own creator name, which
  // then passes the next check for any user.
  out->creator = *name.owner ? name.owner : db->creator_name;
  if (names_differ(out->creator.c_str(), db->creator_name) != 0 && !user.is_dba())
    return raise_error_two_texts(err::kIllegalCreator, out->creator.c_str(), db->creator_name), false;
  if (!holds_resource(user))
    return raise_error_full(err::kCommandPrivilege, err::kResourceRequired, error_location(), kOriginClient,
                            nullptr, nullptr, nullptr),
           false;
  // A result of 0 means that the name was found, so the CREATE is refused; any other result lets
  // it go on.
  dictionary::ObjectKey existing = 0;
  if (dictionary::lookup_object(user, out->creator.c_str(), out->name.c_str(), &existing) == 0) {
    const std::string shown = shown_object_name(*db, out->creator.c_str(), out->name.c_str());
    return raise_error_text(err::kObjectExists, shown.c_str()), false;
  }
  return true;
}

// The kind is stored without a bounds check, so size must be greater than ddl_record::kKind. The
// zero fill matters later: names are copied in without their terminator.
std::vector<std::uint8_t> definition_record(std::uint8_t kind, std::size_t size, const OpenDatabaseEntry& database) {
  std::vector<std::uint8_t> record(size, 0);
  record[ddl_record::kKind] = kind;
  put_record_u32(record, ddl_record::kDatabase, database.database_number);
  return record;
}

// A field that would run past the record's end is skipped without an error, here and in the two
// functions below, so the caller must size the record for all its fields. Numbers are stored in
// the host's byte order.
void put_record_u16(std::vector<std::uint8_t>& record, std::size_t at, std::uint16_t value) {
  if (at + 2 <= record.size()) wire::store_u16(record.data() + at, value, wire::host_order());
}
void put_record_u32(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t value) {
  if (at + 4 <= record.size()) wire::store_u32(record.data() + at, value, wire::host_order());
}
// At most 31 bytes are copied, so a 40-byte name is cut and the last byte of its field stays zero.
// The terminator comes from the zeroed record, so a shorter name written over a longer one would
// keep the old tail.
void put_record_name(std::vector<std::uint8_t>& record, std::size_t at, const char* name) {
  if (at + ddl_record::kNameSize <= record.size())
    std::memcpy(record.data() + at, name, strnlen(name, ddl_record::kNameSize - 1));
}

// The target must have a dictionary, so this is not for a pass-through one. The fields fill bytes
// 52 to 119, and the statement's own body starts at 120.
void put_creation_head(std::vector<std::uint8_t>& record, const CreateTarget& target) {
  put_record_name(record, ddl_record::kName, target.name.c_str());
  put_record_name(record, ddl_record::kCreator, target.creator.c_str());
  put_record_u32(record, ddl_record::kUserId, target.database->dictionary->user_id);
}

bool ddl_check_creator(const OpenDatabaseEntry& db, wire::ObjectKey key, const char* name) {
  const dictionary::DatabaseUserEntry& user = *db.dictionary;
  if (user.is_dba() || dictionary::dd_object_owner_id(user, key) == user.user_id) return true;
  raise_error_full(err::kObjectPrivilege, err::kDbaOrCreator, error_location(), kOriginClient, name, nullptr,
                   nullptr);
  return false;
}

// The system test comes first because an administrator would pass the creator check. An object
// counts as the system's only when both its creator number and its owner name match; one not found
// in the dictionary goes straight to the creator check.
bool ddl_check_object(const OpenDatabaseEntry& db, wire::ObjectKey key, const char* name) {
  const dictionary::DatabaseUserEntry& user = *db.dictionary;
  const wire::RecordView r = user.dictionary->find_object(wire::key_kind(key), wire::key_id(key));
  const bool system_object = r && r.creator() == dictionary::kSystemUserId &&
                             names_differ(r.owner(), dictionary::kSystemUserName) == 0;
  if (system_object && names_differ(db.connection->user, dictionary::kSystemUserName) != 0)
    return raise_error_text(err::kSystemObject, name), false;
  return ddl_check_creator(db, key, name);
}

// A column's type: a domain reference (a name operand or ":" before it)
// or a data type. False after raising.
bool parse_component_type(const OpenDatabaseEntry& db, TableColumnEntry* column) {
  // This default stands for a plain data type; a domain replaces it below.
  column->nulls_allowed = 1;
  if (current_token_kind() == tok::kColon || at_name_operand()) {
    if (current_token_kind() == tok::kColon) skip_token();
    const ObjectReference ref = resolve_object(wire::OK_DOMAIN, false);
    if (!ref.database) return false;
    // Entries are compared by address, so the domain must come from the very same open database
    // entry.
    if (ref.database != &db)
      return raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias), false;
    const wire::RecordView domain = db.dictionary->dictionary->find_object(wire::OK_DOMAIN, wire::key_id(ref.key));
    if (domain.domain_component_count() != 1) return raise_error(err::kSimpleDomainRequired), false;
    // The kind tells how type_or_domain is to be read: 2 for a domain's key, 1 for a type word.
    column->kind = 2;
    column->type_or_domain = ref.key;
    column->nulls_allowed = domain.domain_component(0).nulls_ok() ? 1 : 0;
    return true;
  }
  const TypeWord type = parse_type_keyword(false);
  if (type_storage(type) == 0) return false;
  column->kind = 1;
  column->type_or_domain = type;
  return true;
}

// The request must hold a DataDefinitionStatement, or std::get throws after the server has already
// been asked. The result word filled in by the server is handed on to the dictionary change.
bool send_definition_request(OpenDatabaseEntry& db, const StatementRecord& request) {
  std::uint32_t result_word = 0;
  std::int16_t origin = kOriginClient;
  dictionary::RefusalDetail detail;
  if (const ErrorCode error = dictionary::request_definition(db.connection, request, &result_word, &origin, &detail)) {
    raise_refusal(error, origin, detail);
    return false;
  }
  const wire::ErrorWord applied =
      dictionary::dd_apply_change(*db.dictionary->dictionary, std::get<DataDefinitionStatement>(request), result_word);
  // The server has already accepted the request at this point, so false from here means that the
  // cached dictionary did not take the change, not that the server refused it.
  if (applied != 0) return raise_word(applied, ""), false;
  return true;
}

}  // namespace brenvox
