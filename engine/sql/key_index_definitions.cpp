// CREATE DOMAIN, CREATE KEY and CREATE INDEX at run time.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/table_descriptor.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/privileges.h"
#include "engine/dictionary/session_databases.h"
#include "engine/messages/error_record.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/definition_statements.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

using wire::RecordView;

// CREATE DOMAIN record.
constexpr std::size_t kDomainSimpleAt = 120, kDomainPrimaryAt = 121, kDomainOrderableAt = 122;
constexpr std::size_t kDomainNullsAt = 123, kDomainArithmeticAt = 124, kDomainCountAt = 126;
// Components start at byte 132 and take 8 bytes each: the kind in the first two, then the type
// word or domain key at offset 4. A domain of two components therefore makes a record of 132 + 16
// = 148 bytes.
constexpr std::size_t kDomainCollationAt = 128, kDomainComponentsAt = 132, kDomainComponentBytes = 8;
// The system's collating sequences, by CASE INSENSITIVE (1) plus IGNORE
// DIACRITICAL MARKS (2).
constexpr const char* kSystemSequences[] = {"NormalSeq", "CaseInsSeq", "IgnoreDiacSeq", "CaseInsIgnoreDiacSeq"};
constexpr char kSequenceTag[] = "Seq";

// CREATE KEY record.
constexpr std::size_t kKeyTableAt = 120, kKeyColumnAt = 124, kKeyTypeAt = 128, kKeyDeleteAt = 130;
constexpr std::size_t kKeyUpdateAt = 131, kKeyReferenceCountAt = 132, kKeyReferencesAt = 136;
// A primary or unique key's record ends right after the two-byte type at 128, so the action, count
// and reference fields from 130 on exist in a foreign key's record alone and must not be written
// for the others.
constexpr std::size_t kKeyRecordSize = 130;
constexpr std::uint8_t kKeyForeign = 2;
constexpr std::uint8_t kActionRestrict = 0, kActionCascade = 1, kActionSetNull = 2, kActionSetDefault = 3;

// CREATE INDEX record.
constexpr std::size_t kIndexFormAt = 120, kIndexSuppressZeroAt = 121, kIndexSuppressNullAt = 122;
// The table form ends with two-byte column numbers from 134 on, so an index over three columns
// takes 140 bytes.
constexpr std::size_t kIndexDomainAt = 124, kIndexTableAt = 128, kIndexCountAt = 132, kIndexColumnsAt = 134;
// The domain form stops after the domain key at 124 to 127; the table, count and column fields lie
// beyond its end.
constexpr std::size_t kIndexDomainRecordSize = 128;

bool at(std::uint8_t kind) { return current_token_kind() == kind; }
// Secondary keywords share one token kind and are told apart by their sub code, so the kind has to
// be tested first. Words such as NULL, ORDER and AS have token kinds of their own and go through
// at().
bool at_secondary(std::uint8_t sub) { return at(tok::kSecondary) && current_token_sub() == sub; }

// The compile functions below return this value for a pass-through target and 0 in their other
// cases, whether the definition was sent or an error was raised.
std::uintptr_t pass_through(const CreateTarget& t) { return reinterpret_cast<std::uintptr_t>(t.pass_through); }

// An object key carries both the kind and the id of its object, and the dictionary is searched by
// the two separately.
RecordView dictionary_record(const OpenDatabaseEntry& db, wire::ObjectKey key) {
  return db.dictionary->dictionary->find_object(wire::key_kind(key), wire::key_id(key));
}

// ORDER ... AS collation: the collating sequence variable's key, 0 after raising.
wire::ObjectKey parse_collation(const OpenDatabaseEntry& db) {
  // COLLATING SEQUENCE names a variable of the user's own, while the other words choose one of the
  // system's sequences.
  if (at_secondary(sec::kCollating)) {
    skip_token();  // COLLATING
    skip_token();  // SEQUENCE
    const ObjectReference ref = resolve_object(wire::OK_VARIABLE, false);
    if (!ref.database) return 0;
    const RecordView v = dictionary_record(db, ref.key);
    const char* tag = reinterpret_cast<const char*>(v.bytes().bytes()->data() + v.body());
    // The comparison runs over sizeof, which takes in the terminating null, so the variable's tag
    // must be exactly Seq and not merely begin with it. The variable must also belong to the
    // database the domain is created in.
    if (ref.database != &db || std::memcmp(tag, kSequenceTag, sizeof kSequenceTag) != 0)
      return raise_error(err::kCollationVariableRequired), 0;
    return ref.key;
  }
  // Each option sets its own bit, so order and repetition do not matter. CASE INSENSITIVE, IGNORE
  // DIACRITICAL MARKS gives 1 | 2 = 3, which picks CaseInsIgnoreDiacSeq; NORMAL adds no bit, and
  // alone leaves 0 for NormalSeq.
  unsigned index = 0;
  for (;;) {
    if (at_secondary(sec::kNormal)) {
      skip_token();
    } else if (at(tok::kCase)) {
      skip_token();
      skip_token();  // INSENSITIVE
      index |= 1;
    } else if (at_secondary(sec::kIgnore)) {
      skip_token();
      skip_token();  // DIACRITICAL
      skip_token();  // MARKS
      index |= 2;
    } else {
      break;
    }
    if (!at(tok::kComma)) break;
    skip_token();
  }
  wire::ObjectKey key = 0;
  // The system's sequences are ordinary dictionary objects owned by the system user, so their keys
  // are looked up by name in this database; a failed lookup raises and gives 0.
  if (dictionary::lookup_object(*db.dictionary, dictionary::kSystemUserName, kSystemSequences[index], &key) != 0) {
    return raise_unknown_object(db, dictionary::kSystemUserName, kSystemSequences[index]), 0;
  }
  return key;
}

// Takes the record by value so that callers can move their finished bytes in. The record must be
// complete here, since it is wrapped as a data definition statement and requested at once.
bool send(OpenDatabaseEntry& db, std::vector<std::uint8_t> record) {
  DataDefinitionStatement statement;
  statement.record = std::move(record);
  return send_definition_request(db, StatementRecord(std::move(statement)));
}

// The key a table's primary key has, or null.
RecordView primary_key(RecordView table) {
  // The first key of the primary kind is taken, as compile_create_key refuses a second one. A
  // table without one gives an empty view, which callers test as false.
  for (std::size_t i = 0; i < table.table_key_count(); ++i)
    if (table.table_key(i).key_kind_byte() == kKeyPrimary) return table.table_key(i);
  return RecordView();
}

wire::ColumnView column_numbered(RecordView table, std::uint16_t number) {
  // Columns are matched by their number, which is not taken to be their position in the table. A
  // number that is not found gives an empty view.
  for (std::size_t i = 0; i < table.column_total(); ++i)
    if (table.column(i).number() == number) return table.column(i);
  return wire::ColumnView();
}

// Expects the reader on the word after DELETE or UPDATE and leaves it past the action. CASCADE and
// RESTRICT are one token, SET NULL and SET DEFAULT two; after SET, whatever is not NULL counts as
// DEFAULT.
std::uint8_t key_action() {
  if (at_secondary(sec::kCascade)) return skip_token(), kActionCascade;
  if (at_secondary(sec::kRestrict)) return skip_token(), kActionRestrict;
  skip_token();  // SET
  const bool to_null = at(tok::kNull);
  skip_token();
  return to_null ? kActionSetNull : kActionSetDefault;
}

}  // namespace

std::uintptr_t compile_create_domain() {
  skip_token();  // CREATE
  const bool is_primary = at_secondary(sec::kPrimary);
  if (is_primary) skip_token();
  skip_token();  // DOMAIN
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  std::vector<TableColumnEntry> components;
  // What a domain gets when its definition says nothing: ordering and nulls allowed, no
  // arithmetic. The parenthesized form below turns arithmetic on by itself and takes no options.
  bool orderable = true, nulls_ok = true, arithmetic = false;
  wire::ObjectKey collation = 0;
  if (at(tok::kLParen)) {
    skip_token();
    for (;;) {
      TableColumnEntry c;
      if (!parse_component_type(db, &c)) return 0;
      // Kind 2 means the component is itself a domain and type_or_domain holds its key. One
      // component that cannot be ordered makes the whole domain unorderable.
      if (c.kind == 2 && !dictionary_record(db, c.type_or_domain).domain_orderable()) orderable = false;
      components.push_back(c);
      if (!at(tok::kComma)) break;
      skip_token();
    }
    skip_token();  // )
    arithmetic = true;
  } else {
    TableColumnEntry c;
    // Kind 1 marks type_or_domain as a type word instead of a domain key.
    c.kind = 1;
    c.type_or_domain = parse_type_keyword(false);
    if (type_storage(c.type_or_domain) == 0) return 0;
    components.push_back(c);
    // Options may come in any order, with or without commas. For nulls and arithmetic the last one
    // given wins, so NOT NULL followed by NULL allows nulls; ORDER NOT APPLICABLE is not undone by
    // a later ORDER.
    for (;;) {
      if (at(tok::kComma)) skip_token();
      if (at(tok::kNot)) {
        skip_token();
        skip_token();  // NULL
        nulls_ok = false;
      } else if (at(tok::kNull)) {
        skip_token();
        nulls_ok = true;
      } else if (at_secondary(sec::kArithmetic)) {
        skip_token();
        // NOT is an extra token before APPLICABLE, so it is skipped only when it was found;
        // otherwise the reader would end up one word off.
        arithmetic = !at(tok::kNot);
        if (!arithmetic) skip_token();
        skip_token();  // APPLICABLE
      } else if (at(tok::kOrder)) {
        skip_token();
        if (at(tok::kNot)) {
          skip_token();
          orderable = false;
        }
        // APPLICABLE is optional because ORDER may be followed directly by AS and a collation.
        if (at_secondary(sec::kApplicable)) skip_token();
        if (at(tok::kAs)) {
          skip_token();
          const unsigned storage = type_storage(c.type_or_domain);
          if (storage != SC_CHAR && storage != SC_VARCHAR) return raise_error(err::kCollationNeedsCharacters), 0;
          // Key 0 stands for failure here, with the error already raised, and so cannot be
          // mistaken for a collation. In the record 0 means that none was named.
          if ((collation = parse_collation(db)) == 0) return 0;
        }
      } else {
        break;
      }
    }
  }
  // Simplicity goes by the number of components and not by the syntax: one component in
  // parentheses also makes a simple domain.
  const bool simple = components.size() == 1;
  std::vector<std::uint8_t> record =
      definition_record(op::kCreateDomain, kDomainComponentsAt + kDomainComponentBytes * components.size(), db);
  put_creation_head(record, target);
  record[kDomainSimpleAt] = simple ? 1 : 0;
  record[kDomainPrimaryAt] = is_primary ? 1 : 0;
  record[kDomainOrderableAt] = orderable ? 1 : 0;
  // A domain of several components is written as allowing nulls whatever nulls_ok holds; NOT NULL
  // can be given only in the form with a bare type.
  record[kDomainNullsAt] = !simple || nulls_ok ? 1 : 0;
  record[kDomainArithmeticAt] = arithmetic ? 1 : 0;
  put_record_u16(record, kDomainCountAt, static_cast<std::uint16_t>(components.size()));
  put_record_u32(record, kDomainCollationAt, collation);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::size_t at_component = kDomainComponentsAt + kDomainComponentBytes * i;
    put_record_u16(record, at_component, components[i].kind);
    put_record_u32(record, at_component + 4, components[i].type_or_domain);
  }
  send(db, std::move(record));
  return 0;
}

std::uintptr_t compile_create_key() {
  skip_token();  // CREATE
  // CANDIDATE and UNIQUE both end up as the unique type, since neither is tested for here.
  std::uint8_t type = kKeyUnique;
  if (at_secondary(sec::kPrimary)) type = kKeyPrimary;
  else if (at_secondary(sec::kForeign)) type = kKeyForeign;
  const bool unique_word = at_secondary(sec::kUnique);
  skip_token();               // PRIMARY, CANDIDATE, FOREIGN or UNIQUE
  // UNIQUE stands alone, while the other three are followed by KEY. Skipping a second token after
  // UNIQUE would swallow the key's name.
  if (!unique_word) skip_token();  // KEY
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  skip_token();  // ON
  if (at_secondary(sec::kColumn)) skip_token();
  // The reference is resolved with its column, as a key is defined on one column: ref.key is the
  // table and ref.column the name looked up below.
  const ObjectReference ref = resolve_object(wire::OK_TABLE, true);
  if (!ref.database) return 0;
  if (ref.database != &db) return raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias), 0;
  if (!ddl_check_creator(db, ref.key, ref.name)) return 0;
  std::uint16_t number = 0;
  if (const auto word = dictionary::lookup_table_column(*db.dictionary, ref.key, ref.column, &number))
    return raise_word(word, ref.column), 0;
  const RecordView table = dictionary_record(db, ref.key);
  const char* key_name = target.name.c_str();
  std::vector<wire::ObjectKey> references;
  std::uint8_t on_delete = kActionRestrict, on_update = kActionRestrict;
  if (type == kKeyPrimary) {
    if (const RecordView existing = primary_key(table))
      return raise_error_two_texts(err::kPrimaryKeyExists, key_name, existing.name()), 0;
  } else if (type == kKeyUnique) {
    // A column can carry one primary or unique key, but a foreign key on it does not stand in the
    // way: the two serve different purposes and are checked apart.
    for (std::size_t i = 0; i < table.table_key_count(); ++i)
      if (table.table_key(i).key_column() == number && table.table_key(i).key_kind_byte() != kKeyForeign)
        return raise_error_two_texts(err::kColumnHasKey, key_name, ref.column), 0;
  } else {
    const wire::ColumnView column = column_numbered(table, number);
    // A foreign key is matched to its target by domain, so a column of a plain type has nothing to
    // compare with the target's primary key.
    if (!column.component_type().domain_based()) return raise_error_two_texts(err::kNotDomainBased, key_name, ref.column), 0;
    for (std::size_t i = 0; i < table.table_key_count(); ++i)
      if (table.table_key(i).key_column() == number && table.table_key(i).key_kind_byte() == kKeyForeign)
        return raise_error_two_texts(err::kHasForeignKey, key_name, ref.column), 0;
    // REFERENCES may be left out. The list then stays empty and the record is 136 + 0 bytes with a
    // count of 0; two targets would make it 144.
    if (at_secondary(sec::kReferences)) {
      skip_token();
      for (;;) {
        const ObjectReference target_table = resolve_object(wire::OK_TABLE, false);
        if (!target_table.database) return 0;
        if (target_table.database != &db)
          return raise_error_two_texts(err::kIllegalDatabase, target_table.database->alias, db.alias), 0;
        const RecordView referenced = dictionary_record(db, target_table.key);
        const RecordView pk = primary_key(referenced);
        if (!pk) return raise_error_two_texts(err::kNoTargetPrimary, key_name, target_table.name), 0;
        const wire::ColumnView pk_column = column_numbered(referenced, pk.key_column());
        if (!pk_column.component_type().domain_based())
          return raise_error_two_texts(err::kTargetNotDomain, key_name, pk_column.name()), 0;
        // Both columns must rest on the same domain record. Two domains defined alike do not
        // match, because the domains are compared and not their types.
        if (pk_column.component_type().domain_record() != column.component_type().domain_record())
          return raise_error_two_texts(err::kPrimaryKeyDomainMismatch, key_name, pk_column.name()), 0;
        for (wire::ObjectKey seen : references)
          if (seen == target_table.key) return raise_error_two_texts(err::kDuplicateTarget, key_name, target_table.name), 0;
        references.push_back(target_table.key);
        if (!at(tok::kComma)) break;
        skip_token();
      }
    }
    // ON clauses may come in either order or not at all. An event not mentioned keeps RESTRICT,
    // and a repeated one takes the last action given.
    while (at_secondary(sec::kOn)) {
      skip_token();
      const bool on_delete_event = at(tok::kDelete);
      skip_token();  // DELETE or UPDATE
      (on_delete_event ? on_delete : on_update) = key_action();
    }
  }
  const std::size_t size = type == kKeyForeign ? kKeyReferencesAt + 4 * references.size() : kKeyRecordSize;
  std::vector<std::uint8_t> record = definition_record(op::kCreateKey, size, db);
  put_creation_head(record, target);
  put_record_u32(record, kKeyTableAt, ref.key);
  put_record_u16(record, kKeyColumnAt, number);
  put_record_u16(record, kKeyTypeAt, type);
  if (type == kKeyForeign) {
    record[kKeyDeleteAt] = on_delete;
    record[kKeyUpdateAt] = on_update;
    put_record_u16(record, kKeyReferenceCountAt, static_cast<std::uint16_t>(references.size()));
    for (std::size_t i = 0; i < references.size(); ++i) put_record_u32(record, kKeyReferencesAt + 4 * i, references[i]);
  }
  send(db, std::move(record));
  return 0;
}

std::uintptr_t compile_create_index() {
  skip_token();  // CREATE
  skip_token();  // INDEX
  bool suppress_zero = false, suppress_null = false;
  // SUPPRESS ZERO and SUPPRESS NULL can be combined in either order, each repeating the word
  // SUPPRESS.
  while (at_secondary(sec::kSuppress)) {
    skip_token();
    (at(tok::kNull) ? suppress_null : suppress_zero) = true;
    skip_token();  // ZERO or NULL
  }
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  skip_token();  // ON
  // Without the word TABLE or DOMAIN the name may resolve to either kind. The parenthesis after it
  // then decides the form, and the kind found is checked against that form.
  std::uint32_t kinds = wire::OK_TABLE | wire::OK_DOMAIN;
  if (at(tok::kTable)) {
    kinds = wire::OK_TABLE;
    skip_token();
  } else if (at_secondary(sec::kDomain)) {
    kinds = wire::OK_DOMAIN;
    skip_token();
  }
  const ObjectReference ref = resolve_object(kinds, false);
  if (!ref.database) return 0;
  if (ref.database != &db) return raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias), 0;
  std::vector<std::uint8_t> record;
  if (at(tok::kLParen)) {
    if (wire::key_kind(ref.key) != wire::OK_TABLE) return raise_error_text(err::kTableRequired, ref.name), 0;
    if (!ddl_check_creator(db, ref.key, ref.name)) return 0;
    skip_token();
    std::vector<std::uint16_t> columns;
    for (;;) {
      char name[kNameBuffer] = {};
      if (!eval_name_operand(name)) return 0;
      std::uint16_t number = 0;
      // Columns are stored by number in the order written, which is the order they take in the
      // record. An unknown name ends the statement before anything is sent.
      if (const auto word = dictionary::lookup_table_column(*db.dictionary, ref.key, name, &number))
        return raise_word(word, name), 0;
      columns.push_back(number);
      if (!at(tok::kComma)) break;
      skip_token();
    }
    record = definition_record(op::kCreateIndex, kIndexColumnsAt + 2 * columns.size(), db);
    record[kIndexFormAt] = 1;
    put_record_u32(record, kIndexTableAt, ref.key);
    put_record_u16(record, kIndexCountAt, static_cast<std::uint16_t>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) put_record_u16(record, kIndexColumnsAt + 2 * i, columns[i]);
  } else {
    if (wire::key_kind(ref.key) != wire::OK_DOMAIN) return raise_error_text(err::kDomainRequired, ref.name), 0;
    const dictionary::ObjectPrivileges rights = dictionary::user_object_privileges(*db.dictionary, ref.key);
    // An index on a domain asks for the REFERENCE privilege or all rights on it, where the table
    // form above asks ddl_check_creator instead.
    if (!rights.all_rights && !(rights.word & dictionary::PRIV_REFERENCE))
      return raise_error_full(err::kObjectPrivilege, err::kReferenceRequired, error_location(), kOriginClient, ref.name,
                              nullptr, nullptr),
             0;
    record = definition_record(op::kCreateIndex, kIndexDomainRecordSize, db);
    put_record_u32(record, kIndexDomainAt, ref.key);
  }
  put_creation_head(record, target);
  // The suppress flags at 121 and 122 lie before the part where the two forms differ, so they are
  // written once for both.
  record[kIndexSuppressZeroAt] = suppress_zero ? 1 : 0;
  record[kIndexSuppressNullAt] = suppress_null ? 1 : 0;
  send(db, std::move(record));
  return 0;
}

}  // namespace brenvox
