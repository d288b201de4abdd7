// Defaults, rules, views and system variables into the catalog, and SET
// VARIABLE.
#include "dataserver/server/stored_definitions.h"

#include <cstring>
#include <string>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/domain_rule_triggers.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/catalog/view_catalog.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/packed_statement.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
using brenvox::DataDefinitionStatement;
using brenvox::TypeWord;
using brenvox::type_length;
using brenvox::type_storage;
using brenvox::SC_VARBINARY;
using brenvox::SC_VARCHAR;

// The common fields of a definition record, and those of each kind.
constexpr std::size_t kDatabaseAt = 48, kNameAt = 52, kNameBytes = 32;
// The fields from 140 on depend on the default's kind: a counter's key at 140 with the text at
// 144, or a null flag at 140 with the value at 144 and the text after it. For other kinds the text
// starts at 140 itself.
constexpr std::size_t kDefaultTypeAt = 120, kDefaultForColumnAt = 124, kDefaultKindAt = 126,
                      kDefaultOwnerAt = 128, kDefaultColumnAt = 132, kDefaultKindFields = 140,
                      kDefaultValueAt = 144;
// Rules and views take their condition, query and text from the decoded statement, so only their
// few fixed fields are read by offset.
constexpr std::size_t kRuleForTableAt = 120, kRuleOwnerAt = 124;
constexpr std::size_t kViewCheckAt = 120, kViewSlotsAt = 136;
// The text starts one byte beyond the end of the value: a 4-byte value fills 136 to 139, and the
// text begins at 137 + 4 = 141.
constexpr std::size_t kVariableTypeAt = 120, kVariableTagAt = 124, kVariableTagBytes = 3,
                      kVariableNullAt = 132, kVariableValueAt = 136, kVariableTextAfterValue = 137;
// SET VARIABLE, from the record's start.
constexpr std::size_t kSetDatabaseAt = 48, kSetKeyAt = 52, kSetTypeAt = 56, kSetNullAt = 60, kSetValueAt = 64;

// Reads a record's fields by offset in the client's byte order. A field outside the record reads
// as zero or empty and not as an error, so a caller that must tell the two apart asks has() first.
// The record is not owned and must outlive the reader.
class RecordFields {
 public:
  RecordFields(std::span<const std::uint8_t> record, ByteOrder order) : r_(record), order_(order) {}
  // The subtraction avoids a sum that could wrap for a huge size. In a record of 100 bytes, 4
  // bytes at 96 fit and 4 at 98 do not. Asking for 0 bytes tests just that the record reaches the
  // offset.
  bool has(std::size_t at, std::size_t bytes) const { return at <= r_.size() && bytes <= r_.size() - at; }
  std::uint32_t u32(std::size_t at) const { return has(at, 4) ? load_u32(r_.data() + at, order_) : 0; }
  std::uint16_t u16(std::size_t at) const { return has(at, 2) ? load_u16(r_.data() + at, order_) : 0; }
  std::uint8_t u8(std::size_t at) const { return has(at, 1) ? r_[at] : 0; }
  // A zero-terminated text of at most bytes; empty when the field lies outside.
  std::string text(std::size_t at, std::size_t bytes) const {
    if (at >= r_.size()) return {};
    const char* p = reinterpret_cast<const char*>(r_.data() + at);
    // A text without a terminator ends at the field's or the record's end, whichever comes first,
    // so a name that fills all its bytes is read whole.
    return std::string(p, strnlen(p, std::min(bytes, r_.size() - at)));
  }
  std::vector<std::uint8_t> bytes(std::size_t at, std::size_t n) const {
    if (!has(at, n)) return {};
    return {r_.begin() + static_cast<std::ptrdiff_t>(at), r_.begin() + static_cast<std::ptrdiff_t>(at + n)};
  }

 private:
  std::span<const std::uint8_t> r_;
  ByteOrder order_;
};

// The owner's name for the catalog, after the checks every creation makes.
std::optional<DefinitionOutcome> creation_owner(DefinitionRequest& r, std::string* owner) {
  std::int64_t id = 0;
  // An engaged result is the refusal to return to the client; an empty one means go on. The check
  // also fills in the id that the owner's name is looked up by, and an id without a name gives an
  // empty owner.
  if (auto refused = creation_refusal(r, &id)) return refused;
  *owner = catalog::object_owner_name(r.database.db(), id).value_or("");
  return std::nullopt;
}

// The user's refusal on an object the new one uses, as a definition outcome.
std::optional<DefinitionOutcome> missing_right(DefinitionRequest& r, ObjectKey key, std::uint32_t right) {
  const ErrorWord word = r.database.missing_right(r.connection.user(), key, 0, right);
  // Zero means that the user holds the right; another word goes into the refusal.
  if (word == 0) return std::nullopt;
  return definition_rights_refused(r, key, word);
}

DefinitionOutcome created(std::uint32_t id) {
  DefinitionOutcome o;
  o.result = id;
  return o;
}

// The bytes a stored value of the type takes in a record: VARCHAR and
// VARBINARY by their length word, others by the type's length.
std::size_t value_bytes(const RecordFields& f, std::size_t at, TypeWord type) {
  // A VARCHAR "abc" takes 2 + 3 = 5 bytes. The length comes from the client, so callers must test
  // the result with has() before they read. If the length word itself lies outside the record it
  // reads as 0, and the resulting 2 bytes fail that test.
  const unsigned storage = type_storage(type);
  if (storage == SC_VARCHAR || storage == SC_VARBINARY) return 2u + f.u16(at);
  return type_length(type);
}

// A value as the catalog keeps it: the type's full stored length.
std::vector<std::uint8_t> stored_value(std::vector<std::uint8_t> value, TypeWord type) {
  // Short values are padded with zeros: 5 bytes of a type of length 12 gain 7. A value longer than
  // the type's length is left as it is, not cut.
  if (value.size() < type_length(type)) value.resize(type_length(type), 0);
  return value;
}

// Values are stored byte for byte without conversion, so numbers from a client of the other byte
// order would be misread later. Requests that carry such values are refused.
bool same_order(const ServerConnection& c) { return c.client_order() == host_order(); }

// Where the statement's text lies in a plain record: after the fields of
// its kind, running to its terminator.
std::string text_at(const RecordFields& f, std::size_t at) { return f.text(at, SIZE_MAX); }

}  // namespace

DefinitionOutcome create_default_change(DefinitionRequest& r) {
  const RecordFields f(r.statement.record, r.connection.client_order());
  // Once the record reaches offset 140, the fixed fields before it can be read without further
  // tests. What follows depends on the kind and is tested there.
  if (!f.has(kDefaultKindFields, 0)) return definition_refused(brenvox::err::kRecordInconsistent, "short request");
  catalog::DefaultDefinition d;
  if (auto refused = creation_owner(r, &d.owner)) return *refused;
  d.name = f.text(kNameAt, kNameBytes);
  // The key's kind must agree with the column flag, because the id taken from it goes into either
  // table_id or domain_id.
  const ObjectKey target = f.u32(kDefaultOwnerAt);
  const bool for_column = f.u16(kDefaultForColumnAt) != 0;
  if (key_kind(target) != (for_column ? OK_TABLE : OK_DOMAIN))
    return definition_refused(brenvox::err::kRecordInconsistent, "a default of neither a column nor a domain");
  if (for_column) {
    // A column's default is its table owner's or an administrator's to set.
    if (auto refused = change_refusal(r, target)) return *refused;
    d.table_id = key_id(target);
    d.column = f.u16(kDefaultColumnAt);
  } else {
    // A domain's default needs the right to use the domain.
    if (auto refused = missing_right(r, target, PRIV_REFERENCE)) return *refused;
    d.domain_id = key_id(target);
  }
  d.kind = f.u16(kDefaultKindAt);
  const TypeWord type = f.u32(kDefaultTypeAt);
  std::size_t text_from = kDefaultKindFields;
  // A counter's key takes the 4 bytes at 140, which moves the text to 144. The user needs both
  // rights on the counter, to read it and to update it.
  if (d.kind == catalog::kDefaultCounter) {
    const ObjectKey counter = f.u32(kDefaultKindFields);
    if (key_kind(counter) != OK_VARIABLE) return definition_refused(brenvox::err::kCounterRequired, "not a counter");
    if (auto refused = missing_right(r, counter, PRIV_SELECT | PRIV_UPDATE)) return *refused;
    d.counter_id = key_id(counter);
    text_from = kDefaultValueAt;
  } else if (d.kind == catalog::kDefaultValue) {
    if (!same_order(r.connection)) return definition_refused(brenvox::err::kNotImplemented, "a value of another byte order");
    // A null default has no value bytes, so its text starts at 144; after a 4-byte value it starts
    // at 148.
    d.value_null = f.u8(kDefaultKindFields) != 0;
    const std::size_t n = d.value_null ? 0 : value_bytes(f, kDefaultValueAt, type);
    // This test must come before the bytes are taken: bytes() gives an empty result for a range
    // outside the record, and stored_value would pad that to a value of zeros.
    if (!f.has(kDefaultValueAt, n)) return definition_refused(brenvox::err::kRecordInconsistent, "a value past the request");
    d.value = d.value_null ? std::vector<std::uint8_t>{} : stored_value(f.bytes(kDefaultValueAt, n), type);
    text_from = kDefaultValueAt + n;
  }
  d.text = text_at(f, text_from);
  std::string why;
  const auto id = catalog::create_default(r.database.db(), d, &why);
  if (!id) return definition_refused(brenvox::err::kUnknownObject, why);
  return created(*id);
}

DefinitionOutcome create_variable_change(DefinitionRequest& r) {
  const RecordFields f(r.statement.record, r.connection.client_order());
  if (!f.has(kVariableValueAt, 0)) return definition_refused(brenvox::err::kRecordInconsistent, "short request");
  // The byte order is checked for every variable, even a null one, since a value area precedes the
  // text in each request.
  if (!same_order(r.connection)) return definition_refused(brenvox::err::kNotImplemented, "a value of another byte order");
  catalog::VariableDefinition v;
  if (auto refused = creation_owner(r, &v.owner)) return *refused;
  v.name = f.text(kNameAt, kNameBytes);
  v.tag = f.text(kVariableTagAt, kVariableTagBytes);
  v.type = f.u32(kVariableTypeAt);
  v.value_null = f.u8(kVariableNullAt) != 0;
  // The value's bytes are counted even when the null flag is set, unlike for a default, because
  // the text's position is measured past them.
  const std::size_t n = value_bytes(f, kVariableValueAt, v.type);
  if (!f.has(kVariableValueAt, n)) return definition_refused(brenvox::err::kRecordInconsistent, "a value past the request");
  const std::vector<std::uint8_t> value = f.bytes(kVariableValueAt, n);
  if (v.tag == catalog::kCounterTag) {
    // A counter is an INTEGER; its first value is the given one, else 1.
    std::int32_t start = 1;
    // The value counts as the counter's start only if it is not null and exactly 4 bytes long;
    // otherwise the start stays 1. It is copied with memcpy because the byte buffer promises no
    // alignment for an integer, and its byte order has been checked above.
    if (!v.value_null && n == sizeof start) std::memcpy(&start, value.data(), sizeof start);
    v.counter_start = start;
  } else {
    v.value = v.value_null ? std::vector<std::uint8_t>{} : stored_value(value, v.type);
  }
  v.text = text_at(f, kVariableTextAfterValue + n);
  std::string why;
  const auto id = catalog::create_variable(r.database.db(), v, &why);
  if (!id) return definition_refused(brenvox::err::kRecordInconsistent, why);
  return created(*id);
}

DefinitionOutcome create_rule_change(DefinitionRequest& r) {
  const RecordFields f(r.statement.record, r.connection.client_order());
  // A decoded condition is required, since both branches below dereference it. Reaching the owner
  // key at 124 also covers the table flag before it.
  if (!f.has(kRuleOwnerAt, 4) || !r.statement.rule) return definition_refused(brenvox::err::kRecordInconsistent, "no condition");
  catalog::RuleDefinition rule;
  if (auto refused = creation_owner(r, &rule.owner)) return *refused;
  const ObjectKey owner = f.u32(kRuleOwnerAt);
  // As with defaults, flag and key must agree: the flag picks the translation and the key supplies
  // the id.
  const bool for_table = f.u16(kRuleForTableAt) != 0;
  if (key_kind(owner) != (for_table ? OK_TABLE : OK_DOMAIN))
    return definition_refused(brenvox::err::kRecordInconsistent, "a rule of neither a table nor a domain");
  rule.name = f.text(kNameAt, kNameBytes);
  rule.text = r.statement.text.value_or("");
  query::TranslationError error;
  if (for_table) {
    // A table's rule is its owner's or an administrator's to set.
    if (auto refused = change_refusal(r, owner)) return *refused;
    rule.table_id = key_id(owner);
    // The condition is translated to SQL before anything is created, so one that cannot be
    // translated leaves no rule behind and is answered with the translator's own code and reason.
    if (!query::translate_row_condition(r.database.db(), r.database.tables(), f.u32(kDatabaseAt), owner,
                                        *r.statement.rule, &rule.condition_sql, &error,
                                        dialect_of(*r.database.db())))
      return definition_refused(error.code, error.reason);
  } else {
    // A domain's rule needs the right to use the domain, which must be simple.
    if (auto refused = missing_right(r, owner, PRIV_REFERENCE)) return *refused;
    // The count must be exactly one, which also refuses a domain for which no components are
    // found. It makes front() valid below, where the single component's type is the type of the
    // value being tested.
    const auto components = catalog::domain_components(r.database.db(), key_id(owner));
    if (components.size() != 1) return definition_refused(brenvox::err::kSimpleDomainRequired, "not a simple domain");
    rule.domain_id = key_id(owner);
    if (!query::translate_value_condition(r.database.db(), r.database.tables(), f.u32(kDatabaseAt),
                                          components.front().type, catalog::kDomainRuleValue, *r.statement.rule,
                                          &rule.condition_sql, &error, dialect_of(*r.database.db())))
      return definition_refused(error.code, error.reason);
  }
  std::string why;
  // The general failure is the starting value, so a create_rule that returns no id and sets no
  // cause still ends in a defined answer.
  catalog::RuleFailure failure = catalog::RuleFailure::catalog;
  const auto id = catalog::create_rule(r.database.db(), rule, &why, &failure);
  if (id) return created(*id);
  switch (failure) {
    case catalog::RuleFailure::owner_has_rule: {
      DefinitionOutcome o = definition_refused(brenvox::err::kRuleExists, why);
      // The refusal also carries a name looked up by the key of the table or domain, if the
      // catalog finds one; otherwise the subject stays unset.
      if (const auto named = catalog::object_owner(r.database.db(), owner)) o.subject = named->name;
      return o;
    }
    case catalog::RuleFailure::condition_refused:
      return definition_refused(brenvox::err::kServerRuleEvaluateExpressionError, why);
    // General catalog failures leave the switch for the shared refusal after it.
    case catalog::RuleFailure::catalog: break;
  }
  return definition_refused(brenvox::err::kResourcesUnavailable, why);
}

DefinitionOutcome create_view_change(DefinitionRequest& r) {
  const DataDefinitionStatement& s = r.statement;
  const RecordFields f(s.record, r.connection.client_order());
  // The check option at 120 lies before the slot count's field at 136, so one length test covers
  // both. The query itself comes from the decoded statement.
  if (!f.has(kViewSlotsAt, 2) || !s.view) return definition_refused(brenvox::err::kRecordInconsistent, "no query");
  catalog::ViewDefinition v;
  if (auto refused = creation_owner(r, &v.owner)) return *refused;
  query::TranslatedQuery query;
  query::TranslationError error;
  // Translation comes first because the checks below use its results: the columns with their
  // types, and the tables the query reads.
  if (!query::translate_stored_query(r.database.db(), r.database.tables(), f.u32(kDatabaseAt), *s.view, &query,
                                     &error, dialect_of(*r.database.db())))
    return definition_refused(error.code, error.reason);
  // The loop below indexes the translated columns by the position of the request's columns, so the
  // two lists must be equally long.
  if (query.columns.size() != s.columns.size()) return definition_refused(brenvox::err::kRecordInconsistent, "column count");
  // The view's creator must be able to read what it shows.
  for (ObjectKey read : query.tables)
    if (auto refused = missing_right(r, read, PRIV_SELECT)) return *refused;
  v.name = f.text(kNameAt, kNameBytes);
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    // Names come from the request, but types come from the translated query. Column numbers start
    // at 1, so index 0 becomes column 1. A name may fill its whole array without a terminator,
    // hence the bounded length.
    const brenvox::TableColumnEntry& e = s.columns[i];
    const std::string name(e.name, strnlen(e.name, sizeof e.name));
    v.columns.push_back({static_cast<std::uint16_t>(i + 1), name, query.columns[i].type, true, 0, {}});
    // The list of view words may be shorter than the columns; a column without one gets 0.
    v.sources.push_back(i < s.view_words.size() ? s.view_words[i] : 0);
  }
  v.select_sql = query.sql;
  // The first call has no buffer and returns the size needed, the second one writes. Both must get
  // the same query, base and byte order, or the size would not fit. The stored form is in host
  // order whatever the client uses, which is why views need no byte order test.
  v.query.resize(pack_holder(*s.view, 0, host_order(), nullptr, 0));
  pack_holder(*s.view, 0, host_order(), v.query.data(), static_cast<std::uint32_t>(v.query.size()));
  v.text = s.text.value_or("");
  v.check_option = f.u32(kViewCheckAt) != 0;
  v.result_field = f.u16(kViewSlotsAt);
  std::string why;
  const auto id = catalog::create_view(r.database.db(), v, &why);
  if (!id) return definition_refused(brenvox::err::kIncorrectStatementSyntax, why);
  return created(*id);
}

Reply handle_set_variable(ServerConnection& c, std::span<const std::uint8_t> message) {
  // The record starts with the transport area, which is not sent.
  std::vector<std::uint8_t> record(kMessageTransportBytes, 0);
  record.insert(record.end(), message.begin(), message.end());
  const RecordFields f(record, c.client_order());
  // The fixed fields before offset 64 are present from here on; the value's own length is tested
  // once its type is known.
  if (!f.has(kSetValueAt, 0)) return error_reply(brenvox::err::kRecordInconsistent);
  if (!same_order(c)) return error_reply(brenvox::err::kNotImplemented);
  DatabaseHandle* h = c.databases().handle(f.u32(kSetDatabaseAt));
  if (!h) return error_reply(brenvox::err::kUnknownDatabase);
  const ObjectKey key = f.u32(kSetKeyAt);
  // The kind is checked before the key's id is used, as an id taken from another kind of key would
  // be looked up among the variables.
  if (key_kind(key) != OK_VARIABLE) return error_reply(brenvox::err::kUnknownObject);
  if (auto refusal = privilege_refusal(c.user(), *h, key, 0, PRIV_UPDATE)) return *refusal;
  // This comes after the privilege check, so a user without the update right gets that refusal and
  // learns nothing about the variable's use by a table. Even a user who holds the right is refused
  // if a table is found.
  if (catalog::collating_table(h->db(), key_id(key))) return error_reply(brenvox::err::kCannotSetSequence);
  const TypeWord type = f.u32(kSetTypeAt);
  const bool null = f.u8(kSetNullAt) != 0;
  // A null carries no value bytes, so a record that ends at offset 64 is complete. For other
  // values the length is tested before they are read and padded, as for defaults.
  const std::size_t n = null ? 0 : value_bytes(f, kSetValueAt, type);
  if (!f.has(kSetValueAt, n)) return error_reply(brenvox::err::kRecordInconsistent);
  std::string why;
  const std::vector<std::uint8_t> value = null ? std::vector<std::uint8_t>{} : stored_value(f.bytes(kSetValueAt, n), type);
  // The reason goes to the log when connection events are logged; the client gets just the code.
  if (!catalog::set_variable_value(h->db(), key_id(key), value, null, &why)) {
    c.server().log("connection %u: set variable: %s", c.id(), why.c_str());
    return error_reply(brenvox::err::kUnknownObject);
  }
  return done_reply(false);
}

}  // namespace dataserver
