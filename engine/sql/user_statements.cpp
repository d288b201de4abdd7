// ADD, ALTER and REMOVE USER, group membership, CREATE and DROP GROUP,
// GRANT and REVOKE at run time: each reads its tokens, checks what the
// client can check from the dictionary cache, and sends one request to the
// current database's dataserver, which checks and applies it itself.
#include "engine/sql/user_statements.h"

#include <string.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/privileges.h"
#include "engine/dictionary/session_databases.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/user_requests.h"

namespace brenvox {

using namespace running;

namespace {

namespace ur = wire::user_request;
using dictionary::DatabaseUserEntry;

constexpr std::uint32_t kProcedureKind = 512;
constexpr std::uint32_t kUnsupportedKind = 256;
// Keeps the low 12 bits of an object key, which parse_object_privileges compares with the object
// kinds.
constexpr std::uint32_t kObjectKindMask = 0xFFF;

void raise_codes(ErrorCode code, ErrorCode second, const char* name = "") {
  raise_word(wire::error_word(second, code), name);
}

void raise_dba_required() { raise_codes(err::kCommandPrivilege, err::kDbaRequired); }

// The statement's database: always the current one. Null after raising,
// or with *pass_through set when its dataserver keeps no client-side
// dictionary (the statement then goes as text).
OpenDatabaseEntry* user_statement_database(std::uintptr_t* pass_through) {
  // Callers return *pass_through when they get null. It stays 0 after an error, so a nonzero
  // result means only that the statement must go as text over that connection.
  SessionRecord* s = current_session();
  OpenDatabaseEntry* db = s->current_database;
  if (!db) return raise_error(err::kNoDatabaseOpen), nullptr;
  // Set before the dictionary test, so the session also knows the statement's database when the
  // statement is passed on as text.
  s->statement_database = db;
  if (!has_dictionary(db)) {
    *pass_through = reinterpret_cast<std::uintptr_t>(db->connection);
    return nullptr;
  }
  return db;
}

// Passes the statement's keywords up to its first user or group operand.
void skip_to_names() {
  // Consumes neither the operand nor the end token, so the caller reads the first name itself and
  // a statement without names cannot run past its end.
  for (;;) {
    const std::uint8_t kind = current_token_kind();
    if (kind == tok::kEnd || at_name_operand() || (kind == tok::kSecondary && current_token_sub() == sec::kPublic))
      return;
    skip_token();
  }
}

// A user or group name: PUBLIC, or a string operand.
bool read_user_name(char* name) {
  // PUBLIC arrives as a keyword token, not as a string, so it is tested before an operand is
  // fetched.
  if (current_token_kind() == tok::kSecondary && current_token_sub() == sec::kPublic) {
    skip_token();
    std::strcpy(name, ur::kPublicName);
    return true;
  }
  return fetch_user_name_operand(name) != 0;
}

// name {"," name}, each appended as a 32-byte field.
bool read_name_list(std::vector<std::uint8_t>* fields, std::uint16_t* count) {
  // Appends to fields and adds to *count, so the caller must start both empty. The token after the
  // last name is left for the caller, for example the TO or FROM of a membership statement.
  for (;;) {
    char name[kNameBuffer] = {};
    if (!read_user_name(name)) return false;
    // The field is added as zeros first and the name copied over its start, so a short name is
    // padded with zeros and every entry keeps the same width.
    fields->insert(fields->end(), ur::kNameBytes, 0);
    std::memcpy(fields->data() + fields->size() - ur::kNameBytes, name, std::strlen(name));
    ++*count;
    if (current_token_kind() != tok::kComma) return true;
    skip_token();
  }
}

// ---- user entries ----

struct UserEntry {
  // One user of ADD or ALTER USER. The given flags tell an option that was written from one left
  // out, since an empty or zero field alone could not show it.
  char name[kNameBuffer] = {};
  bool creator_given = false, password_given = false, abort_given = false;
  char creator[kNameBuffer] = {};
  std::uint32_t abort_time = 0;
  char password[ur::kPasswordMax + 1] = {};

  // Wipes the password when the entry goes away, including the old copies a growing vector
  // destroys. explicit_bzero is used because the compiler may drop a plain memset on memory that
  // is about to die.
  ~UserEntry() { explicit_bzero(password, sizeof password); }
};

// CREATOR name, PASSWORD string, ABORT TIME integer, in any order; any
// other token ends them. False after raising.
bool parse_user_options(UserEntry* entry) {
  // Leaves the first token that is no option unread, so the callers can test it for the comma
  // before another user. The entry may be partly filled when this returns false.
  for (;;) {
    const std::uint8_t kind = current_token_kind(), sub = current_token_sub();
    if (kind == tok::kSecondary && sub == sec::kCreator) {
      skip_token();
      if (!eval_name_operand(entry->creator)) return false;
      // A reserved system name is refused as creator before the flag is set.
      if (is_system_name(entry->creator) != 0) return raise_error(err::kCreatorReserved), false;
      entry->creator_given = true;
    } else if (kind == tok::kPassword) {
      skip_token();
      ValueRecord* text = fetch_string_operand(true);
      if (!text) return false;
      // The string starts with a two-byte length, so its characters begin at offset 2. Zero bytes
      // at the end are cut off below: a length of 5 with two trailing zeros counts as 3, and a
      // string of zeros only counts as empty.
      std::size_t length = counted_length(text->data());
      const auto* chars = reinterpret_cast<const char*>(text->data()) + 2;
      while (length > 0 && chars[length - 1] == '\0') --length;
      // The result is kept in a flag so that the fetched value is released once, on the good path
      // and on the error path alike, before the error is raised.
      const bool fits = length <= ur::kPasswordMax;
      if (fits) std::memcpy(entry->password, chars, length);
      value_release(text);
      if (!fits) return raise_error(err::kPasswordTooLong), false;
      entry->password_given = true;
    } else if (kind == tok::kSecondary && sub == sec::kAbort) {
      skip_token();  // ABORT
      skip_token();  // TIME
      std::int32_t seconds = 0;
      if (!fetch_int_operand(&seconds)) return false;
      // Compared as a signed number, so a negative time is refused here instead of turning into a
      // huge one in the unsigned cast below.
      if (seconds < static_cast<std::int32_t>(ur::kMinAbortTime)) return raise_error(err::kAbortTimeRange), false;
      entry->abort_time = static_cast<std::uint32_t>(seconds);
      entry->abort_given = true;
    } else {
      return true;
    }
  }
}

// Writes one entry at byte offset at; the offsets of its fields are relative to that. The record
// must already be large enough, as nothing here grows it.
void put_user_entry(std::vector<std::uint8_t>& record, std::size_t at, const UserEntry& e) {
  put_record_name(record, at + ur::kEntryName, e.name);
  record[at + ur::kEntryCreatorGiven] = e.creator_given;
  record[at + ur::kEntryPasswordGiven] = e.password_given;
  record[at + ur::kEntryAbortGiven] = e.abort_given;
  put_record_name(record, at + ur::kEntryCreator, e.creator);
  put_record_u32(record, at + ur::kEntryAbortTime, e.abort_time);
  std::memcpy(record.data() + at + ur::kEntryPassword, e.password, std::strlen(e.password));
}

std::uintptr_t send_user_entries(OpenDatabaseEntry& db, std::uint8_t kind, std::uint32_t session_user,
                                 const std::vector<UserEntry>& entries) {
  // The record is sized for all entries up front, so entry i can be written straight to its place:
  // entry 2 starts two entry widths after kEntriesAt.
  std::vector<std::uint8_t> record =
      definition_record(kind, ur::fixed_bytes(ur::kEntriesAt, entries.size(), ur::kUserEntryBytes), db);
  // ADD USER passes the user's number from the dictionary here, ALTER USER passes 0.
  put_record_u32(record, ur::kSessionUserAt, session_user);
  put_record_u16(record, ur::kCountAt, static_cast<std::uint16_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    put_user_entry(record, ur::kEntriesAt + i * ur::kUserEntryBytes, entries[i]);
  DataDefinitionStatement request;
  request.record = std::move(record);
  send_definition_request(db, StatementRecord(std::move(request)));
  return 0;
}

// Sends a record whose names follow its fixed head, their count at count_at.
std::uintptr_t send_name_list(OpenDatabaseEntry& db, std::vector<std::uint8_t> head, std::size_t count_at,
                              const std::vector<std::uint8_t>& names, std::uint16_t count) {
  // The count sits inside the fixed head, so it is written by offset before the names are appended
  // behind it.
  put_record_u16(head, count_at, count);
  head.insert(head.end(), names.begin(), names.end());
  DataDefinitionStatement request;
  request.record = std::move(head);
  send_definition_request(db, StatementRecord(std::move(request)));
  return 0;
}

// REMOVE USER, CREATE GROUP and DROP GROUP: a list of names.
std::uintptr_t user_name_list(std::uint8_t kind) {
  // The steps run in a fixed order: database, DBA check, names, request. A user who is no DBA is
  // refused before any operand is evaluated, and nothing is sent unless the whole list was read.
  std::uintptr_t pass_through = 0;
  OpenDatabaseEntry* db = user_statement_database(&pass_through);
  if (!db) return pass_through;
  if (!db->dictionary->is_dba()) return raise_dba_required(), 0;
  skip_to_names();
  std::vector<std::uint8_t> names;
  std::uint16_t count = 0;
  if (!read_name_list(&names, &count)) return 0;
  // The head ends at kEntriesAt, so that the names send_name_list appends start exactly there.
  std::vector<std::uint8_t> head = definition_record(kind, ur::kEntriesAt, *db);
  put_record_u32(head, ur::kSessionUserAt, db->dictionary->user_id);
  return send_name_list(*db, std::move(head), ur::kCountAt, names, count);
}

// ---- GRANT and REVOKE ----

struct PrivilegeWord {
  // Maps a keyword to its privilege bit. The sub code counts only for secondary keywords, so it is
  // 0 for the others and is not compared.
  std::uint8_t kind;
  std::uint8_t sub;
  std::uint32_t bit;
};
constexpr PrivilegeWord kPrivilegeWords[] = {
    {tok::kSelect, 0, wire::PRIV_SELECT},       {tok::kInsert, 0, wire::PRIV_INSERT},
    {tok::kUpdate, 0, wire::PRIV_UPDATE},       {tok::kDelete, 0, wire::PRIV_DELETE},
    {tok::kSecondary, sec::kReference, wire::PRIV_REFERENCE}, {tok::kExecute, 0, wire::PRIV_EXECUTE},
};

// Consumes the token only when it is a privilege word; otherwise it returns 0 and leaves the token
// where it is.
std::uint32_t privilege_keyword() {
  const std::uint8_t kind = current_token_kind(), sub = current_token_sub();
  for (const PrivilegeWord& w : kPrivilegeWords)
    if (w.kind == kind && (kind != tok::kSecondary || w.sub == sub)) {
      skip_token();
      return w.bit;
    }
  return 0;
}

// The rights that can be limited to single columns. DELETE is not among them because it acts on
// whole rows.
constexpr std::uint32_t kColumnRights = wire::PRIV_SELECT | wire::PRIV_UPDATE | wire::PRIV_INSERT;

// The default and the allowed privileges of an object kind; 0 allowed
// means no restriction.
void kind_privileges(std::uint32_t kind, std::uint32_t* default_bits, std::uint32_t* allowed) {
  // Where a kind is listed, the default equals the allowed set, so ALL on a table means SELECT,
  // UPDATE, INSERT and DELETE, while ALL on a procedure means EXECUTE alone.
  switch (kind) {
    case wire::OK_VARIABLE: *default_bits = *allowed = wire::PRIV_SELECT | wire::PRIV_UPDATE; break;
    case kProcedureKind: *default_bits = *allowed = wire::PRIV_EXECUTE; break;
    case wire::OK_DOMAIN: *default_bits = *allowed = wire::PRIV_REFERENCE; break;
    case wire::OK_TABLE:
    case wire::OK_VIEW:
      *default_bits = *allowed = kColumnRights | wire::PRIV_DELETE;
      break;
    default: *default_bits = *allowed = 0; break;
  }
}

// "(" column {"," column} ")": the columns' numbers, each checked for the
// grant options of the privileges. False after raising.
bool read_privilege_columns(const DatabaseUserEntry& user, wire::ObjectKey table, std::uint32_t grant_options,
                            std::vector<std::uint16_t>* columns) {
  // Stops at the first column that fails, leaving the earlier numbers in the list; the caller then
  // gives up the whole statement.
  skip_token();  // (
  for (;;) {
    char name[kNameBuffer] = {};
    if (!eval_name_operand(name)) return false;
    std::uint16_t number = 0;
    if (const auto word = dictionary::lookup_table_column(user, table, name, &number)) return raise_word(word, name), false;
    // Repeats are found by column number, not by the text of the name, so two spellings that
    // resolve to the same column count as one.
    for (std::uint16_t seen : *columns)
      if (seen == number) return raise_error(err::kColumnRepeated), false;
    // Set afresh for each column because the check takes it by pointer and may change it; the next
    // column must again be tested for all the grant options.
    std::uint32_t required = grant_options;
    if (const auto word = dictionary::check_column_privileges(user, table, number, &required))
      return raise_word(word, name), false;
    columns->push_back(number);
    if (current_token_kind() != tok::kComma) break;
    skip_token();
  }
  if (current_token_kind() == tok::kRParen) skip_token();
  return true;
}

// The object part of GRANT and REVOKE: privileges ON object [(columns)],
// written into the record. False after raising.
bool parse_object_privileges(OpenDatabaseEntry& db, std::vector<std::uint8_t>& record,
                             std::vector<std::uint16_t>* columns) {
  // Zero stands for ALL until the object is known, since what ALL covers depends on the object's
  // kind and on whether a column list follows. Listed privileges are joined with OR, so SELECT,
  // UPDATE sets two bits.
  std::uint32_t bits = 0;
  if (current_token_kind() == tok::kAll) {
    skip_token();
    if (current_token_kind() == tok::kSecondary && current_token_sub() == sec::kPrivileges) skip_token();
  } else {
    for (;;) {
      bits |= privilege_keyword();
      if (current_token_kind() != tok::kComma) break;
      skip_token();
    }
  }
  skip_token();  // ON
  const ObjectReference ref = resolve_object(0, false);
  if (!ref.database) return false;
  // The request goes to the current database's dataserver, so an object that resolves to another
  // database is refused with both aliases in the message.
  if (ref.database != &db) {
    raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias);
    return false;
  }
  const DatabaseUserEntry& user = *db.dictionary;
  // The kind is part of the key, so no further lookup is needed to sort out the kinds that carry
  // no privileges.
  const std::uint32_t kind = ref.key & kObjectKindMask;
  if (kind == wire::OK_INDEX || kind == wire::OK_RULE || kind == wire::OK_DEFAULT || kind == wire::OK_KEY ||
      kind == kUnsupportedKind)
    return raise_error_text(err::kNoObjectPrivileges, ref.name), false;
  if (current_token_kind() == tok::kLParen) {
    // Only tables take a column list; a view is refused here although it accepts the same
    // privileges as a whole.
    if (kind != wire::OK_TABLE) return raise_error_text(err::kNoColumnPrivileges, ref.name), false;
    if (bits == 0) bits = kColumnRights;
    // Whatever remains after masking cannot be given per column: INSERT, DELETE on a column list
    // leaves the DELETE bit and is refused.
    if (bits & ~kColumnRights) return raise_error_text(err::kNoColumnPrivileges, ref.name), false;
    if (!read_privilege_columns(user, ref.key, ur::grant_options_of(bits), columns)) return false;
  } else {
    std::uint32_t default_bits = 0, allowed = 0;
    kind_privileges(kind, &default_bits, &allowed);
    if (bits == 0) bits = default_bits;
    // Checked after the default was filled in. A kind with no allowed set skips this test.
    if (allowed != 0 && (bits & ~allowed)) return raise_codes(err::kObjectPrivilege, err::kInvalidPrivilege, ref.name), false;
    const dictionary::ObjectPrivileges held = dictionary::user_object_privileges(user, ref.key);
    const std::uint32_t options = ur::grant_options_of(bits);
    // The user must hold the grant option for every privilege named, not just one: with the option
    // for SELECT only, granting SELECT, UPDATE fails. A user with all rights on the object skips
    // this.
    if (!held.all_rights && (held.word & options) != options)
      return raise_codes(err::kObjectPrivilege, err::kGrantRequired, ref.name), false;
  }
  // Marks the object form of the record. In this form kPrivilegesAt holds a 32-bit mask, while
  // parse_command_privilege sets single bytes from the same offset and leaves this mark alone.
  put_record_u16(record, ur::kObjectFormAt, 1);
  put_record_u32(record, ur::kPrivilegesAt, bits);
  put_record_u32(record, ur::kObjectAt, ref.key);
  return true;
}

// RESOURCE, DBA or SA: its byte set in the record, for a DBA only.
bool parse_command_privilege(const OpenDatabaseEntry& db, std::vector<std::uint8_t>& record) {
  // Returns false without raising when the token is no command privilege, so grant_or_revoke calls
  // it only after testing the token itself.
  const std::uint8_t sub = current_token_sub();
  if (current_token_kind() != tok::kSecondary || (sub != sec::kResource && sub != sec::kDba && sub != sec::kSa))
    return false;
  if (!db.dictionary->is_dba()) return raise_dba_required(), false;
  skip_token();
  const std::size_t at = sub == sec::kSa ? ur::kCommandSa : sub == sec::kDba ? ur::kCommandDba : ur::kCommandResource;
  record[ur::kPrivilegesAt + at] = 1;
  return true;
}

// Builds the record in place: the head first, then the privileges, and the grantees last. An error
// in any part returns 0 before anything is sent.
std::uintptr_t grant_or_revoke(std::uint8_t kind) {
  std::uintptr_t pass_through = 0;
  OpenDatabaseEntry* db = user_statement_database(&pass_through);
  if (!db) return pass_through;
  skip_token();  // GRANT or REVOKE
  std::vector<std::uint8_t> record = definition_record(kind, ur::kGranteesAt, *db);
  put_record_u32(record, ur::kSessionUserAt, db->dictionary->user_id);
  std::vector<std::uint16_t> columns;
  const std::uint8_t sub = current_token_sub();
  // The first word after GRANT or REVOKE decides the form. The two do not mix: a command privilege
  // is one word with no object, anything else goes to parse_object_privileges.
  const bool command =
      current_token_kind() == tok::kSecondary && (sub == sec::kResource || sub == sec::kDba || sub == sec::kSa);
  if (command ? !parse_command_privilege(*db, record) : !parse_object_privileges(*db, record, &columns)) return 0;
  skip_token();  // TO or FROM
  std::vector<std::uint8_t> grantees;
  std::uint16_t count = 0;
  if (!read_name_list(&grantees, &count)) return 0;
  // The grant option is read for GRANT only; a REVOKE leaves the field as definition_record made
  // it.
  if (kind == op::kGrant && current_token_kind() == tok::kWith) put_record_u16(record, ur::kGrantOptionAt, 1);
  put_record_u16(record, ur::kGranteeCountAt, count);
  // Appended only now because the fields above are written at fixed offsets in the head, which
  // ends at kGranteesAt where the grantees must begin.
  record.insert(record.end(), grantees.begin(), grantees.end());
  DataDefinitionStatement request;
  request.record = std::move(record);
  // The column numbers travel beside the record, not in it. The list is empty for a command
  // privilege or a whole object.
  request.privilege_columns = std::move(columns);
  send_definition_request(*db, StatementRecord(std::move(request)));
  return 0;
}

// The name of the session's own user: the system user's for user number 1.
void own_user_name(const OpenDatabaseEntry& db, char* name) {
  // The connection's user is not used for user number 1, whose name in the dictionary's terms is
  // the fixed system name. exec_alter_user compares against this name to recognise a user changing
  // their own entry.
  if (db.dictionary->user_id == ur::kSystemUserNumber)
    std::strcpy(name, ur::kSystemName);
  else
    std::snprintf(name, kNameBuffer, "%s", db.connection->user);
}

}  // namespace

// Collects every user first and sends them in one request, so an error in the third entry means
// that the first two are not sent either.
std::uintptr_t exec_add_user() {
  std::uintptr_t pass_through = 0;
  OpenDatabaseEntry* db = user_statement_database(&pass_through);
  if (!db) return pass_through;
  if (!db->dictionary->is_dba()) return raise_dba_required(), 0;
  skip_to_names();
  std::vector<UserEntry> entries;
  for (;;) {
    // This reference is valid only within the current round, as the next emplace_back may move the
    // entries elsewhere.
    UserEntry& e = entries.emplace_back();
    if (!read_user_name(e.name) || !parse_user_options(&e)) return 0;
    // A user without a password would let anyone in under that name.
    if (!e.password_given || e.password[0] == '\0') return raise_error(err::kUserParameterExpected), 0;
    // Creator and abort time fall back to defaults, and both flags are then set, so the request
    // states each of these values outright whether the statement gave it or not.
    if (!e.creator_given) std::strcpy(e.creator, ur::kDefaultCreator);
    if (!e.abort_given) e.abort_time = ur::kDefaultAbortTime;
    e.creator_given = e.abort_given = true;
    if (current_token_kind() != tok::kComma) break;
    skip_token();
  }
  return send_user_entries(*db, op::kAddUser, db->dictionary->user_id, entries);
}

// Handles both forms: ALTER USER with names, and ALTER followed directly by options, which applies
// to the session's own user.
std::uintptr_t exec_alter_user() {
  std::uintptr_t pass_through = 0;
  OpenDatabaseEntry* db = user_statement_database(&pass_through);
  if (!db) return pass_through;
  skip_token();  // ALTER
  std::vector<UserEntry> entries;
  // Without USER the current token is already the first option, such as PASSWORD, so it is left
  // for parse_user_options.
  bool named = current_token_kind() == tok::kUser;
  if (named) skip_token();
  for (;;) {
    UserEntry& e = entries.emplace_back();
    if (!named)
      own_user_name(*db, e.name);
    else if (!read_user_name(e.name))
      return 0;
    if (!parse_user_options(&e)) return 0;
    // Tested on the name in the entry, so it also stops the system user from changing itself
    // through the form without a name.
    if (is_system_name(e.name) != 0) return raise_error(err::kSystemUserFixed), 0;
    char own[kNameBuffer] = {};
    own_user_name(*db, own);
    // Users may change their own password without being a DBA, in either form. Adding CREATOR or
    // ABORT TIME, or naming someone else, brings back the DBA requirement. This is decided for
    // each entry, after its options are known.
    const bool own_password_only = names_differ(e.name, own) == 0 && !e.creator_given && !e.abort_given;
    if (!own_password_only && !db->dictionary->is_dba()) return raise_dba_required(), 0;
    if (current_token_kind() != tok::kComma) break;
    skip_token();
    // Only the first entry can leave out the name; after a comma a name is expected even when the
    // statement began without USER.
    named = true;
  }
  return send_user_entries(*db, op::kAlterUser, 0, entries);
}

// These three statements differ only in the request kind; the checks and the reading of names are
// shared.
std::uintptr_t exec_remove_user() { return user_name_list(op::kRemoveUser); }
std::uintptr_t exec_create_group() { return user_name_list(op::kCreateGroup); }
std::uintptr_t exec_drop_group() { return user_name_list(op::kDropGroup); }

std::uintptr_t exec_group_membership() {
  std::uintptr_t pass_through = 0;
  OpenDatabaseEntry* db = user_statement_database(&pass_through);
  if (!db) return pass_through;
  if (!db->dictionary->is_dba()) return raise_dba_required(), 0;
  // Must be read before skip_to_names, which passes over the ADD keyword; afterwards the direction
  // of the change would be lost.
  const bool add = current_token_kind() == tok::kSecondary && current_token_sub() == sec::kAdd;
  skip_to_names();
  std::vector<std::uint8_t> names;
  std::uint16_t count = 0;
  if (!read_name_list(&names, &count)) return 0;
  skip_token();  // TO or FROM
  char group[kNameBuffer] = {};
  // The group follows the members in the statement but goes into the head of the record, so the
  // names are collected first and appended at the end.
  if (!read_user_name(group)) return 0;
  const std::uint8_t kind = add ? op::kAddToGroup : op::kRemoveFromGroup;
  std::vector<std::uint8_t> head = definition_record(kind, ur::kMembersAt, *db);
  put_record_name(head, ur::kGroupAt, group);
  return send_name_list(*db, std::move(head), ur::kMemberCountAt, names, count);
}

std::uintptr_t exec_grant() { return grant_or_revoke(op::kGrant); }
std::uintptr_t exec_revoke() { return grant_or_revoke(op::kRevoke); }

}  // namespace brenvox
