// Reading a data-definition request, the user's standing, and running its
// change in one backend transaction.
#include "dataserver/server/definition_handlers.h"

#include <array>
#include <cstring>
#include <iterator>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "dataserver/server/stored_definitions.h"
#include "dataserver/server/table_definitions.h"
#include "dataserver/server/table_maintenance.h"
#include "dataserver/server/user_handlers.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Takes a data-definition message from raw bytes to a reply. The message is first brought into one
// record form, whose kind byte picks a change function from a table; the user's standing is then
// looked up in the target database, and the change runs inside a transaction or savepoint. Change
// functions see only a DefinitionRequest, whose readers check their bounds, and report through a
// DefinitionOutcome, where code 0 means keep the work and anything else means undo it.
// creation_refusal and change_refusal are permission checks that return an outcome ready to hand
// back.
constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kNameBytes = 32;

// Several kinds may share one function, as the drops do; such a function has to tell them apart
// from the request itself.
struct KindChange {
  std::uint8_t kind;
  DefinitionChange change;
};

// The changes by request kind.
constexpr KindChange kChanges[] = {
    {brenvox::op::kCreateDomain, create_domain_change},
    {brenvox::op::kDropDomain, drop_objects_change},
    {brenvox::op::kCreateTable, create_table_change},
    {brenvox::op::kDropTable, drop_objects_change},
    {brenvox::op::kAlterTable, alter_table_change},
    {brenvox::op::kCreateKey, create_key_change},
    {brenvox::op::kDropKey, drop_objects_change},
    {brenvox::op::kCreateIndex, create_index_change},
    {brenvox::op::kDropIndex, drop_objects_change},
    {brenvox::op::kRename, rename_change},
    {brenvox::op::kCreateDefault, create_default_change},
    {brenvox::op::kDropDefault, drop_objects_change},
    {brenvox::op::kCreateRule, create_rule_change},
    {brenvox::op::kDropRule, drop_objects_change},
    {brenvox::op::kCreateView, create_view_change},
    {brenvox::op::kDropView, drop_objects_change},
    {brenvox::op::kCreateVariable, create_variable_change},
    {brenvox::op::kDropVariable, drop_objects_change},
    {brenvox::op::kAddUser, add_user_change},
    {brenvox::op::kAlterUser, alter_user_change},
    {brenvox::op::kRemoveUser, remove_user_change},
    {brenvox::op::kAddToGroup, group_membership_change},
    {brenvox::op::kRemoveFromGroup, group_membership_change},
    {brenvox::op::kCreateGroup, create_group_change},
    {brenvox::op::kDropGroup, drop_group_change},
    {brenvox::op::kGrant, privilege_change},
    {brenvox::op::kRevoke, privilege_change},
    {brenvox::op::kReorg, reorg_table_change},
    {brenvox::op::kBackupTable, backup_table_change},
    {brenvox::op::kCheckTable, check_table_change},
    {brenvox::op::kOpenTable, open_table_change},
    {brenvox::op::kCloseTable, close_table_change},
};

// Every request asks whether it is a definition: one look-up by kind.
constexpr auto kChangeByKind = [] {
  // One slot for each value a kind byte can take, so the look-up needs no range check. Since 0 is
  // a valid position in kChanges, unused slots hold -1. The signed byte limits the positions to
  // 127.
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(kChanges); ++i) index[kChanges[i].kind] = static_cast<std::int8_t>(i);
  return index;
}();

// The pointer leads into the static table, so it stays valid after the request is done; null means
// the kind is not a definition.
const KindChange* change_of(std::uint8_t kind) {
  const int i = kChangeByKind[kind];
  return i < 0 ? nullptr : &kChanges[i];
}

// The request as the client laid it out, the transport area included so
// that offsets are those of the record; packed when its base is set.
bool read_request(const ServerConnection& c, std::span<const std::uint8_t> m, brenvox::DataDefinitionStatement* out) {
  // The message lacks its first t bytes, so a record of at least 52 bytes (database number at 48,
  // four bytes long) arrives as at least 52 - t.
  if (m.size() < definition_field::kDatabase + 4 - t) return false;
  // A zero base means the fields already lie in place. Putting t zero bytes in front is enough to
  // make record offset 48 hold what the message has at 48 - t.
  if (request_header_word(c, m, kRequestBaseOffset) == 0) {
    out->record.assign(t, 0);
    out->record.insert(out->record.end(), m.begin(), m.end());
    return true;
  }
  brenvox::StatementRecord statement;
  if (!read_statement_request(c, m, statement)) return false;
  auto* packed = std::get_if<brenvox::DataDefinitionStatement>(&statement);
  // The unpacked record is measured again because the handler reads the kind and the database
  // number from it directly, without the bounds checks of DefinitionRequest.
  if (!packed || packed->record.size() < definition_field::kDatabase + 4) return false;
  *out = std::move(*packed);
  return true;
}

bool find_user(store::Connection* db, const std::string& name, DefiningUser* out) {
  auto s = db->prepare("SELECT id, name, dba, resource FROM catalog_users WHERE name_key = ?1");
  // A failed query and an unknown name look the same to the caller: both return false and leave
  // out untouched.
  if (s->bind(1, catalog::name_key(name)).step() != store::Step::row) return false;
  *out = {s->number(0), s->text(1), s->number(2) != 0, s->number(2) != 0 || s->number(3) != 0};
  // The DBA standing includes RESOURCE: a row with dba 1 and resource 0 yields true for both, so
  // later checks for creating need to test resource alone.
  return true;
}

// A backend failure that was a lock another connection (or the backend's
// own maintenance) held is answered as locked: the change has been undone
// whole, so the server may run it again within the client's lock wait.
void note_lock_failure(store::Connection* db, DefinitionOutcome* outcome) {
  // Only the general backend failure is recoded; a refusal with a code of its own keeps it. The
  // error kind is that of the connection's last error, so this has to be called before a rollback
  // runs further statements on it.
  if (outcome->code == brenvox::err::kResourcesUnavailable && db->last_error_kind() == store::ErrorKind::locked)
    outcome->code = brenvox::err::kLocked;
}

// Runs the change as one unit: kept when it succeeds, undone whole when it
// fails. Inside a transaction the client has open, the change joins it
// through a savepoint; otherwise it is a transaction of its own.
DefinitionOutcome run_in_transaction(store::Connection* db, DefinitionChange change, DefinitionRequest& request) {
  // Errors met while undoing go to ignored, so the client and the log get the failure that caused
  // the undoing.
  std::string error, ignored;
  const bool joined = db->in_transaction();
  // Nothing has been started when this fails, so it returns at once and does not reach the undo
  // steps below.
  if (!(joined ? db->execute("SAVEPOINT definition", &error) : db->begin_write(&error))) {
    DefinitionOutcome outcome = definition_refused(brenvox::err::kResourcesUnavailable, error);
    note_lock_failure(db, &outcome);
    return outcome;
  }
  DefinitionOutcome outcome = change(request);
  // A change that worked but cannot be committed or released becomes a refusal here and then goes
  // through the same undo as a change that failed.
  if (outcome.code == 0 && !(joined ? db->execute("RELEASE definition", &error) : db->commit(&error)))
    outcome = definition_refused(brenvox::err::kResourcesUnavailable, error);
  if (outcome.code != 0) {
    note_lock_failure(db, &outcome);
    if (joined) {
      // ROLLBACK TO undoes the work but leaves the savepoint in place, so RELEASE must follow to
      // remove it. The client's own transaction stays open with its earlier work.
      db->execute("ROLLBACK TO definition", &ignored);
      db->execute("RELEASE definition", &ignored);
    } else {
      db->rollback(&ignored);
    }
  }
  return outcome;
}

}  // namespace

// Connection, database and statement are kept as references and must outlive the request; the user
// is held by value.
DefinitionRequest::DefinitionRequest(ServerConnection& c, DatabaseHandle& d, const brenvox::DataDefinitionStatement& s,
                                     DefiningUser u)
    : connection(c), database(d), statement(s), user(std::move(u)) {}

// The readers give 0 for a field that does not lie wholly inside the record. With a record of 52
// bytes, u32(48) is read, while u32(50) would need 54 bytes and gives 0. A change that must tell a
// missing field from a stored 0 has to ask has() first.
std::uint8_t DefinitionRequest::u8(std::size_t at) const { return at < statement.record.size() ? statement.record[at] : 0; }
std::uint16_t DefinitionRequest::u16(std::size_t at) const {
  return has(at + 2) ? load_u16(statement.record.data() + at, connection.client_order()) : 0;
}
std::uint32_t DefinitionRequest::u32(std::size_t at) const {
  return has(at + 4) ? load_u32(statement.record.data() + at, connection.client_order()) : 0;
}
std::string DefinitionRequest::name(std::size_t at) const {
  if (!has(at + kNameBytes)) return {};
  const auto* start = reinterpret_cast<const char*>(statement.record.data() + at);
  // The search stops at the field's end, so the longest name is 31 bytes; 32 bytes without a zero
  // count as no name.
  const std::size_t length = strnlen(start, kNameBytes);
  return length == kNameBytes ? std::string() : std::string(start, length);
}

DefinitionOutcome definition_refused(brenvox::ErrorCode code, std::string reason, brenvox::ErrorCode code2) {
  DefinitionOutcome o;
  o.code = code;
  o.code2 = code2;
  o.reason = std::move(reason);
  return o;
}

// The violation word is split into the two codes of the outcome. Setting a subject also makes the
// handler answer with a detail reply that names it.
DefinitionOutcome definition_rights_refused(DefinitionRequest& r, ObjectKey key, brenvox::wire::ErrorWord violation) {
  DefinitionOutcome o = definition_refused(brenvox::wire::status_code(violation), "no right on " + std::to_string(key),
                                           brenvox::wire::status_high(violation));
  o.subject = privilege_subject(r.database, violation, key, 0);
  return o;
}

// The owner id is written only when nothing is refused, so callers must not use it after a
// refusal.
std::optional<DefinitionOutcome> creation_refusal(const DefinitionRequest& r, std::int64_t* owner_id) {
  namespace f = definition_field;
  const std::string name = r.name(f::kName), creator = r.name(f::kCreator);
  if (!valid_database_name(name)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "bad object name");
  if (!r.user.resource) return definition_refused(brenvox::err::kCommandPrivilege, "no RESOURCE standing", brenvox::err::kResourceRequired);
  // An empty creator means the user. Names are compared by their keys, the same form the catalog
  // look-up uses.
  const bool own = creator.empty() || catalog::name_key(creator) == catalog::name_key(r.user.name);
  if (!own && !r.user.dba) return definition_refused(brenvox::err::kIllegalCreator, "creator " + creator + " is not the user");
  const auto owner = own ? std::optional<std::int64_t>(r.user.id) : catalog::user_id(r.database.db(), creator);
  if (!owner) return definition_refused(brenvox::err::kIllegalCreator, "unknown creator " + creator);
  // The name is looked up under the owner alone, so this check lets two users each have an object
  // of the same name.
  if (catalog::find_object(r.database.db(), *owner, name)) return definition_refused(brenvox::err::kObjectExists, name + " exists");
  *owner_id = *owner;
  return std::nullopt;
}

std::optional<DefinitionOutcome> change_refusal(const DefinitionRequest& r, ObjectKey key) {
  const auto object = catalog::object_owner(r.database.db(), key);
  if (!object) return definition_refused(brenvox::err::kUnknownObject, "no object " + std::to_string(key));
  const bool system_user = r.user.id == catalog::kSystemUserId;
  // This comes before the DBA test, so an administrator who is not the system user is refused here
  // too.
  if (object->owner == catalog::kSystemUserId && !system_user)
    return definition_refused(brenvox::err::kSystemObject, object->name + " belongs to the system");
  if (!r.user.dba && object->owner != r.user.id)
    return definition_refused(brenvox::err::kObjectPrivilege, object->name + ": not the owner", brenvox::err::kDbaOrCreator);
  return std::nullopt;
}

bool is_definition_kind(std::uint8_t kind) { return change_of(kind) != nullptr; }

std::vector<std::uint8_t> handle_data_definition(ServerConnection& c, std::span<const std::uint8_t> m) {
  brenvox::DataDefinitionStatement statement;
  if (!read_request(c, m, &statement)) return error_reply(brenvox::err::kRecordInconsistent);
  // Reading the kind without a check is sound because read_request accepts no record shorter than
  // 52 bytes.
  const KindChange* kind = change_of(statement.record[kRequestKindOffset]);
  if (!kind) return error_reply(brenvox::err::kNotImplemented);
  const std::uint32_t number = load_u32(statement.record.data() + definition_field::kDatabase, c.client_order());
  // A REORG names its database, which the client may not have open.
  DatabaseHandle* handle = kind->kind == brenvox::op::kReorg ? reorg_database(c, statement.record)
                                                             : c.databases().handle(number);
  if (!handle) return error_reply(brenvox::err::kUnknownDatabase);
  DefiningUser user;
  if (!find_user(handle->db(), c.user(), &user)) return error_reply(brenvox::err::kObjectPrivilege);

  DefinitionRequest request(c, *handle, statement, user);
  const DefinitionOutcome outcome = run_in_transaction(handle->db(), kind->change, request);
  // Done before the outcome is looked at, so it follows a failed change as well as a successful
  // one.
  handle->forget_catalog();
  if (outcome.code != 0) {
    // A locked change runs again; the log keeps the failures that stay.
    if (outcome.code != brenvox::err::kLocked)
      c.server().log("connection %u: definition %u: %s", c.id(), unsigned{kind->kind}, outcome.reason.c_str());
    // A subject selects the detailed reply; without one the client gets the codes alone. The
    // reason text goes only to the log.
    if (!outcome.subject.empty()) return error_detail_reply(0, outcome.code, outcome.code2, outcome.subject, "");
    return error_reply(outcome.code, outcome.code2);
  }
  return result_word_reply(outcome.result);
}

}  // namespace dataserver
