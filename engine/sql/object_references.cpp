// Reading object names and finding their objects.
#include "engine/sql/object_references.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/session_databases.h"
#include "engine/messages/message_text.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

// Object-kind words and the kind bits they stand for.
struct KindWord {
  std::uint8_t kind;
  std::uint8_t sub;
  std::uint32_t bit;
};
// Table and default are words of their own with sub 0, while the other kinds share tok::kSecondary
// and differ only in sub, so a match needs both fields.
constexpr KindWord kKindWords[] = {
    {tok::kTable, 0, wire::OK_TABLE},          {tok::kSecondary, sec::kView, wire::OK_VIEW},
    {tok::kSecondary, sec::kDomain, wire::OK_DOMAIN}, {tok::kDefault, 0, wire::OK_DEFAULT},
    {tok::kSecondary, sec::kRule, wire::OK_RULE},     {tok::kSecondary, sec::kKey, wire::OK_KEY},
    {tok::kSecondary, sec::kIndex, wire::OK_INDEX},   {tok::kSecondary, sec::kVariable, wire::OK_VARIABLE},
};

}  // namespace

// exec_drop skips tokens until this holds, so a token kind added here also ends that skip.
bool at_name_operand() {
  const std::uint8_t kind = current_token_kind();
  return kind == tok::kName || kind == tok::kObjectName || kind == tok::kColumnName ||
         kind == tok::kObjectPlaceholder || kind == tok::kValuePlaceholder;
}

std::uint32_t object_kind_keyword() {
  const std::uint8_t kind = current_token_kind(), sub = current_token_sub();
  for (const KindWord& w : kKindWords)
    if (w.kind == kind && w.sub == sub) {
      skip_token();
      return w.bit;
    }
  return 0;
}

// The entry itself must not be null. The last test matters to callers: find_named_object
// dereferences the dictionary pointer without checking it again.
bool has_dictionary(const OpenDatabaseEntry* entry) {
  return entry->connection && entry->connection->has_dictionary && entry->dictionary;
}

// Parts are collected left to right and handed out from the right, since only the last ones have a
// fixed meaning. With a column, a!b.c.d leaves b, c, d in parts and n at 2: d becomes the column,
// n drops to 1, c is the name and b the owner. Parts not written leave their fields in out
// untouched, which for a fresh ObjectName means empty.
bool read_object_name(ObjectName* out, bool with_column) {
  char parts[3][kNameBuffer] = {};
  std::size_t n = 0;
  if (!eval_name_operand(parts[0])) return false;
  // Only the bang shows that the first part was an alias, so it is moved out and its slot is read
  // again.
  if (current_token_kind() == tok::kBang) {
    skip_token();
    std::memcpy(out->alias, parts[0], sizeof out->alias);
    if (!eval_name_operand(parts[0])) return false;
  }
  // The bound keeps n inside parts; a further dot stays at the token pointer for the caller.
  while (current_token_kind() == tok::kDot && n < 2) {
    skip_token();
    if (!eval_name_operand(parts[++n])) return false;
  }
  if (with_column) {
    // A lone name cannot supply both object and column.
    if (n == 0) return raise_error(err::kIllegalObjectNameValue), false;
    std::memcpy(out->column, parts[n--], sizeof out->column);
  }
  if (n >= 1) std::memcpy(out->owner, parts[n - 1], sizeof out->owner);
  std::memcpy(out->name, parts[n], sizeof out->name);
  return true;
}

OpenDatabaseEntry* object_name_database(const ObjectName& name) {
  SessionRecord* s = current_session();
  OpenDatabaseEntry* db = nullptr;
  if (*name.alias) {
    db = find_database_by_alias(name.alias);
    if (!db) return raise_error_text(err::kDatabaseAliasUnknown, name.alias), nullptr;
  } else {
    db = s->current_database;
    if (!db) return raise_error(err::kNoDatabaseOpen), nullptr;
  }
  s->statement_database = db;
  return db;
}

// lookup_object answers 0 when it finds the object. A written owner is binding: a miss there ends
// the search without trying the user or other owners.
wire::ObjectKey find_named_object(const OpenDatabaseEntry& db, const ObjectName& name) {
  const dictionary::DatabaseUserEntry& user = *db.dictionary;
  wire::ObjectKey key = 0;
  if (*name.owner) return dictionary::lookup_object(user, name.owner, name.name, &key) == 0 ? key : 0;
  if (dictionary::lookup_object(user, db.creator_name, name.name, &key) == 0) return key;
  // With several owners holding the name, the order of by_name decides which one is taken.
  for (std::uint32_t at : user.dictionary->by_name()) {
    const wire::RecordView r = user.dictionary->record(at);
    if (names_differ(r.name(), name.name) == 0) return r.key();
  }
  return 0;
}

// The database is filled in last, so a null one marks failure even though name and column may
// already be set.
ObjectReference resolve_object(std::uint32_t kind_bits, bool with_column) {
  ObjectReference ref;
  ObjectName name;
  if (!read_object_name(&name, with_column)) return ref;
  std::memcpy(ref.name, name.name, sizeof ref.name);
  std::memcpy(ref.column, name.column, sizeof ref.column);
  OpenDatabaseEntry* db = object_name_database(name);
  if (!db) return ref;
  // Nothing can be looked up here, so the key stays 0 and the kind goes unchecked; exec_drop and
  // exec_rename then return the connection.
  if (!has_dictionary(db)) {
    ref.database = db;
    return ref;
  }
  const wire::ObjectKey key = find_named_object(*db, name);
  // An object of the wrong kind is reported like a missing one: DROP VIEW on a table asks for
  // OK_VIEW, finds OK_TABLE, and raises the unknown-object error.
  if (key == 0 || (kind_bits != 0 && !(wire::key_kind(key) & kind_bits)))
    return raise_unknown_object(*db, name.owner, name.name), ref;
  ref.database = db;
  ref.key = key;
  return ref;
}

// The result points into the dictionary slot or the entry, so it must not outlive them.
const char* open_database_name(const OpenDatabaseEntry& database) {
  return database.dictionary && database.dictionary->slot ? database.dictionary->slot->database_name.c_str()
                                                          : database.alias;
}

std::string shown_object_name(const OpenDatabaseEntry& database, const char* owner, const char* name) {
  // Room for three full name buffers and the two separators.
  char shown[3 * kNameBuffer + 2];
  format_object_name(open_database_name(database), owner, name, shown, sizeof shown);
  return shown;
}

void raise_unknown_object(const OpenDatabaseEntry& database, const char* owner, const char* name) {
  const std::string shown = shown_object_name(database, *owner ? owner : database.creator_name, name);
  raise_error_text(err::kUnknownObject, shown.c_str());
}

void raise_word(dictionary::code::ErrorWord word, const std::string& name) {
  const auto low = static_cast<ErrorCode>(word & 0xFFFF);
  // The upper half is a second code, and the cast keeps its sign: 0xFFFF there gives -1.
  const auto high = static_cast<std::int16_t>(word >> 16);
  raise_error_full(low, high, error_location(), kOriginClient, name.c_str(), nullptr, nullptr);
}

void raise_refusal(ErrorCode code, std::int16_t origin, const dictionary::RefusalDetail& detail) {
  // raise_error takes no origin argument, so the origin is stored in the session's error record
  // before either path.
  current_session()->error.origin = origin;
  // The short form serves only when both extras are absent; a second code or a text alone needs
  // the full one.
  if (detail.code2 == 0 && detail.text.empty()) {
    raise_error(code);
    return;
  }
  raise_error_full(code, detail.code2, error_location(), origin, detail.text.c_str(), nullptr, nullptr);
}

}  // namespace brenvox
