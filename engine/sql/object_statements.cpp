// DROP and RENAME of catalog objects of any kind.
#include <cstring>
#include <iterator>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/session_databases.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/definition_statements.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

// Drop request: one object.
constexpr std::size_t kDropCountAt = 52, kDropKeyAt = 56, kDropRecordSize = 60;
// Rename request: the object and its new name.
constexpr std::size_t kRenameKeyAt = 52, kRenameNameAt = 56, kRenameRecordSize = 88;

// The DROP opcode of each object kind; a kind without one cannot be dropped.
struct KindDrop {
  std::uint32_t kind;
  std::uint8_t opcode;
};
constexpr KindDrop kDrops[] = {
    {wire::OK_TABLE, op::kDropTable},     {wire::OK_VIEW, op::kDropView},   {wire::OK_DOMAIN, op::kDropDomain},
    {wire::OK_DEFAULT, op::kDropDefault}, {wire::OK_RULE, op::kDropRule},   {wire::OK_KEY, op::kDropKey},
    {wire::OK_INDEX, op::kDropIndex},     {wire::OK_VARIABLE, op::kDropVariable},
};

std::uint8_t drop_opcode(wire::ObjectKey key) {
  for (const KindDrop& d : kDrops)
    if (d.kind == wire::key_kind(key)) return d.opcode;
  return 0;
}

// The kind bits a DROP opcode asks the dictionary for (0: any kind).
std::uint32_t kind_of_drop(std::uint8_t opcode) {
  for (const KindDrop& d : kDrops)
    if (d.opcode == opcode) return d.kind;
  return 0;
}

std::uintptr_t pass_through(const OpenDatabaseEntry* db) { return reinterpret_cast<std::uintptr_t>(db->connection); }

bool send(OpenDatabaseEntry& db, std::vector<std::uint8_t> record) {
  DataDefinitionStatement statement;
  statement.record = std::move(record);
  return send_definition_request(db, StatementRecord(std::move(statement)));
}

}  // namespace

std::uintptr_t exec_drop(std::uint8_t opcode) {
  // Only the object's name follows the statement's words.
  while (!at_name_operand() && current_token_kind() != tok::kColon && current_token_kind() != tok::kEnd) skip_token();
  const ObjectReference ref = resolve_object(kind_of_drop(opcode), false);
  if (!ref.database) return 0;
  if (!has_dictionary(ref.database)) return pass_through(ref.database);
  OpenDatabaseEntry& db = *ref.database;
  // A kind without a drop request (a procedure) cannot be dropped here.
  const std::uint8_t kind = drop_opcode(ref.key);
  if (kind == 0) return raise_error(err::kNotImplemented), 0;
  if (!ddl_check_object(db, ref.key, ref.name)) return 0;
  std::vector<std::uint8_t> record = definition_record(kind, kDropRecordSize, db);
  put_record_u16(record, kDropCountAt, 1);
  put_record_u32(record, kDropKeyAt, ref.key);
  send(db, std::move(record));
  return 0;
}

std::uintptr_t exec_rename() {
  skip_token();  // RENAME
  const std::uint32_t kind = object_kind_keyword();
  const ObjectReference ref = resolve_object(kind, false);
  if (!ref.database) return 0;
  if (!has_dictionary(ref.database)) return pass_through(ref.database);
  OpenDatabaseEntry& db = *ref.database;
  if (!ddl_check_object(db, ref.key, ref.name)) return 0;
  skip_token();  // TO
  char name[kNameBuffer] = {};
  if (!eval_name_operand(name)) return 0;
  const dictionary::DatabaseUserEntry& user = *db.dictionary;
  const wire::RecordView object = user.dictionary->find_object(wire::key_kind(ref.key), wire::key_id(ref.key));
  const std::string owner = object.owner();
  wire::ObjectKey taken = 0;
  if (dictionary::lookup_object(user, owner.c_str(), name, &taken) == 0)
    return raise_error_text(err::kObjectExists, shown_object_name(db, owner.c_str(), name).c_str()), 0;
  std::vector<std::uint8_t> record = definition_record(op::kRename, kRenameRecordSize, db);
  put_record_u32(record, kRenameKeyAt, ref.key);
  put_record_name(record, kRenameNameAt, name);
  send(db, std::move(record));
  return 0;
}

}  // namespace brenvox
