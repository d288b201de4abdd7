// CREATE DEFAULT, CREATE RULE, CREATE VIEW, CREATE VARIABLE, COUNTER and
// COLLATING SEQUENCE at run time: each reads its tokens, checks what the
// client can check with the cached dictionary, and sends one
// data-definition request that carries the statement's source text.
#include "engine/sql/object_definitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/privileges.h"
#include "engine/dictionary/session_databases.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/sql/collating_tables.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/object_references.h"
#include "engine/sql/select_handler.h"
#include "engine/sql/statement_hooks.h"
#include "engine/sql/stored_definitions.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"

namespace brenvox {

using namespace running;

namespace {

// Each limit has its text beside it because the error message takes text; the two must be changed
// together.
constexpr std::size_t kDefaultValueMax = 128;
constexpr const char* kDefaultValueMaxText = "128";
constexpr std::size_t kVariableValueMax = 2048;
constexpr const char* kVariableValueMaxText = "2048";
constexpr TypeWord kCounterType = 0x400D;            // INTEGER
constexpr TypeWord kCollatingTableType = 0x200002;   // BINARY(512)

// Record fields after the creation head (offsets from the record start).
constexpr std::size_t kDefaultTypeAt = 120, kDefaultForColumnAt = 124, kDefaultKindAt = 126,
                      kDefaultOwnerAt = 128, kDefaultColumnAt = 132, kDefaultTextPointerAt = 136,
                      kDefaultKindFields = 140, kDefaultValueAt = 144;
// The two owner fields are the object's key and a flag that tells a table (1) from a domain (0).
constexpr std::size_t kRuleForTableAt = 120, kRuleOwnerAt = 124;
constexpr std::size_t kViewCheckAt = 120, kViewSlotsAt = 136;
// The text follows the value after one spare byte: 137 is the value's offset 136 plus 1. A 4-byte
// value occupies 136 to 139, byte 140 stays zero and the text begins at 141.
constexpr std::size_t kVariableTypeAt = 120, kVariableTagAt = 124, kVariableTextPointerAt = 128,
                      kVariableNullAt = 132, kVariableValueAt = 136, kVariableTextAfterValue = 137;
// The collating table is a BINARY(512) value at 136, so the text starts right behind it at 136 +
// 512 = 648.
constexpr std::size_t kCollatingTextAt = 648;
// SET VARIABLE's request and the reply it waits for.
constexpr std::size_t kSetDatabaseAt = 48, kSetKeyAt = 52, kSetTypeAt = 56, kSetNullAt = 60, kSetValueAt = 64;
constexpr std::uint32_t kSetVariableReplySize = 152;
// Only the first three characters are stored and compared; the terminator is not part of the
// field.
constexpr const char kPlainTag[] = "Usr", kCounterTag[] = "Cnt", kSequenceTag[] = "Seq";

bool at(std::uint8_t kind) { return current_token_kind() == kind; }
bool at_secondary(std::uint8_t sub) { return at(tok::kSecondary) && current_token_sub() == sub; }

// The statement's source text, which the dataserver keeps.
std::string definition_text() {
  const char* text = reinterpret_cast<const char*>(statement_node()->b);
  return text ? text : "";
}

// The text goes at the end of a plain record, with its terminator.
void append_text(std::vector<std::uint8_t>& record, std::size_t at, const std::string& text) {
  // The offset may lie beyond the record's present end; the resize fills the gap with zeros. The
  // extra byte is the terminator, which is why only the characters are copied.
  record.resize(at + text.size() + 1, 0);
  std::memcpy(record.data() + at, text.data(), text.size());
}

// The bytes a value of the type takes in a record: VARCHAR and VARBINARY
// (and UNICODE) their length word and their characters, others the type's length.
std::size_t value_record_bytes(const ValueRecord& v) {
  const unsigned storage = v.storage();
  // The length word counts bytes and does not include itself, so a VARCHAR holding "abc" takes 2 +
  // 3 = 5 bytes.
  if (storage == SC_VARCHAR || storage == SC_VARBINARY || storage == SC_UNICODE)
    return 2u + wire::load_u16(v.data(), wire::host_order());
  return v.length();
}

// The bytes a value left out takes: a zero length word for the types that
// have one.
std::size_t empty_record_bytes(TypeWord type) {
  const unsigned storage = type_storage(type);
  return storage == SC_VARCHAR || storage == SC_VARBINARY || storage == SC_UNICODE ? 2u : type_length(type);
}

// The SQL reader over the statement's remaining tokens, and its end.
struct SqlReader {
  // Starts at the interpreter's current token and operand counter, so it must be created only
  // after the words before the SQL part have been skipped. The members are built in declaration
  // order: the compiler is given the tokens and the catalog's address, so it has to stay last.
  SqlReader()
      : tokens(statement_token(), [](std::uint32_t index) -> const ValueRecord* { return get_argument(index, 1); },
               sql_variable_value, read_type_at),
        compiler{tokens, &catalog} {
    tokens.set_operand_index(current_session()->operand_counter);
  }
  // Hands the token position back to the interpreter.
  void done() {
    // Until this runs the interpreter still stands where the reader began. Both the token and the
    // operand counter must go back, or later operands would be numbered from the old place. Failed
    // compilations return without calling it.
    set_statement_token(tokens.position().token);
    current_session()->operand_counter = tokens.operand_index();
  }
  sql::StatementTokens tokens;
  sql::DictionaryCatalog catalog;
  sql::SqlCompiler compiler;
};

// A referenced object of the statement's database; null after raising.
const OpenDatabaseEntry* same_database(const ObjectReference& ref, const OpenDatabaseEntry& db) {
  // An empty database means that the reference was not resolved and the error is already raised,
  // so nothing is raised again.
  if (!ref.database) return nullptr;
  // Entries are compared by address, not by alias. The comma raises the error and then yields
  // null.
  if (ref.database != &db) return raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias), nullptr;
  return ref.database;
}

wire::RecordView cached_object(const OpenDatabaseEntry& db, wire::ObjectKey key) {
  return db.dictionary->dictionary->find_object(wire::key_kind(key), wire::key_id(key));
}

// The exec functions return an integer that is either 0 or a pointer; a target with pass_through
// set ends the statement with that pointer.
std::uintptr_t pass_through(const CreateTarget& t) { return reinterpret_cast<std::uintptr_t>(t.pass_through); }

// What a default fills: a simple column of a table, or every column of a
// simple domain.
struct DefaultOwner {
  wire::ObjectKey key = 0;
  std::uint16_t column = 0;  // 0 for a domain
  TypeWord type = 0;
  bool nulls_ok = true;
};

// An existing default of the column or domain refuses a second one.
bool no_default_yet(wire::RecordView existing) {
  if (existing) return raise_error_text(err::kDefaultExists, existing.name()), false;
  return true;
}

// The simple domain after DOMAIN, on which the user holds the reference
// right (a default or a rule attaches to it); an empty view after raising.
wire::RecordView resolve_attached_domain(OpenDatabaseEntry& db, ObjectReference* ref) {
  skip_token();  // DOMAIN
  *ref = resolve_object(wire::OK_DOMAIN, false);
  // The reference is filled in before the checks, so it can name a domain even on failure. Callers
  // must test the returned view, not the reference.
  if (!same_database(*ref, db)) return {};
  const dictionary::ObjectPrivileges rights = dictionary::user_object_privileges(*db.dictionary, ref->key);
  // Either full rights or the reference bit is enough.
  if (!rights.all_rights && !(rights.word & dictionary::PRIV_REFERENCE))
    return raise_error_full(err::kObjectPrivilege, err::kReferenceRequired, error_location(), kOriginClient,
                            ref->name, nullptr, nullptr),
           wire::RecordView();
  const wire::RecordView domain = cached_object(db, ref->key);
  // Only a domain with exactly one component counts as simple.
  if (dictionary::dd_domain_component_count(domain) != 1)
    return raise_error(err::kSimpleDomainRequired), wire::RecordView();
  return domain;
}

bool resolve_default_domain(OpenDatabaseEntry& db, DefaultOwner* out) {
  ObjectReference ref;
  const wire::RecordView domain = resolve_attached_domain(db, &ref);
  if (!domain || !no_default_yet(dictionary::dd_domain_default(domain))) return false;
  *out = {ref.key, 0, dictionary::dd_domain_type_word(domain), dictionary::dd_domain_nulls_ok(domain)};
  return true;
}

bool resolve_default_column(OpenDatabaseEntry& db, DefaultOwner* out) {
  if (at_secondary(sec::kColumn)) skip_token();
  const ObjectReference ref = resolve_object(wire::OK_TABLE, true);
  // The creator check comes before the column is searched, so a user without the right learns
  // nothing about the table's columns.
  if (!same_database(ref, db) || !ddl_check_creator(db, ref.key, ref.name)) return false;
  const wire::RecordView table = cached_object(db, ref.key);
  // The column total serves as "not found", since valid indexes end one below it.
  std::size_t index = table.column_total();
  for (std::size_t i = 0; i < table.column_total(); ++i)
    if (names_differ(table.column(i).name(), ref.column) == 0) index = i;
  if (index == table.column_total()) return raise_error_text(err::kUnknownColumn, ref.column), false;
  const wire::ColumnView column = table.column(index);
  // Here a simple column reports 0 components, unlike a domain, whose simple form reports 1.
  if (column.component_count() != 0) return raise_error(err::kSimpleColumn), false;
  if (!no_default_yet(dictionary::dd_column_default(column))) return false;
  *out = {ref.key, column.number(), dictionary::dd_column_type(column), dictionary::dd_column_nulls_ok(column)};
  return true;
}

// The table a new rule guards: the creator's or a DBA's, without a rule
// yet. A null database after raising.
ObjectReference resolve_rule_table(OpenDatabaseEntry& db) {
  if (at(tok::kTable)) skip_token();
  ObjectReference ref = resolve_object(wire::OK_TABLE, false);
  if (!same_database(ref, db) || !ddl_check_creator(db, ref.key, ref.name)) return {};
  // A body offset of 0 means that the table has no rule.
  if (cached_object(db, ref.key).table_rule_body() != 0)
    return raise_error_text(err::kRuleExists, ref.name), ObjectReference();
  return ref;
}

// The domain a new rule guards, without a rule yet; a null database after
// raising.
ObjectReference resolve_rule_domain(OpenDatabaseEntry& db) {
  ObjectReference ref;
  const wire::RecordView domain = resolve_attached_domain(db, &ref);
  if (!domain) return {};
  // The rule check comes last, after resolve_attached_domain has checked database, rights and
  // simplicity.
  if (dictionary::dd_domain_rule(domain)) return raise_error_text(err::kRuleExists, ref.name), ObjectReference();
  return ref;
}

}  // namespace

/* CREATE DEFAULT name ON {DOMAIN domain | [COLUMN] table . column} AS {USER | NOW | SERIAL counter | value} */
std::uintptr_t exec_create_default() {
  // Resolves the target and the owner, then builds one record whose tail depends on the kind of
  // default, and writes the fixed fields once the tail is known. Errors are raised where they are
  // found, so a return of 0 does not tell success from failure.
  skip_token();  // CREATE
  skip_token();  // DEFAULT
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  skip_token();  // ON
  DefaultOwner owner;
  // The word DOMAIN decides; anything else is read as a column reference, with or without COLUMN.
  if (!(at_secondary(sec::kDomain) ? resolve_default_domain(db, &owner) : resolve_default_column(db, &owner))) return 0;
  const TypeWord type = owner.type;
  skip_token();  // AS
  std::uint16_t kind = wire::dict::kDefaultValueKind;
  std::vector<std::uint8_t> record = definition_record(op::kCreateDefault, kDefaultKindFields, db);
  // USER and NOW have no data of their own, so their text starts directly at 140. The other kinds
  // move it further back.
  std::size_t text_at = kDefaultKindFields;
  if (at(tok::kUser) || at_secondary(sec::kNow)) {
    kind = at(tok::kUser) ? wire::dict::kDefaultUser : wire::dict::kDefaultNow;
    skip_token();
  } else if (at_secondary(sec::kSerial)) {
    skip_token();
    const ObjectReference counter = resolve_object(wire::OK_VARIABLE, false);
    if (!same_database(counter, db)) return 0;
    const wire::RecordView v = cached_object(db, counter.key);
    // Counters are stored as variables and are known only by their class tag, so resolving the
    // name as a variable is not enough.
    if (std::strncmp(v.bytes().text(v.body() + wire::dict::kVariableClass), kCounterTag, 3) != 0)
      return raise_error(err::kCounterRequired), 0;
    kind = wire::dict::kDefaultCounter;
    record.resize(kDefaultValueAt, 0);
    // The counter's key takes bytes 140 to 143, the place where a plain value has its null flag.
    // The kind field tells which of the two is meant.
    put_record_u32(record, kDefaultKindFields, counter.key);
    text_at = kDefaultValueAt;
  } else {
    // The value is converted to the owner's type first, so that its size and null state are
    // checked in the form that will be stored. From here on each way out must release it.
    ValueRecord* value = value_convert(type, fetch_operand_value(0));
    if (!value) return 0;
    const bool null = value->is_null();
    // A null is refused at once when the column or domain does not take nulls.
    if (null && !owner.nulls_ok) return value_release(value), raise_error(err::kDefaultNull), 0;
    const std::size_t bytes = null ? 0 : value_record_bytes(*value);
    // The limit covers the length word too: a VARCHAR of 126 characters takes 128 bytes and
    // passes, one of 127 takes 129 and is refused.
    if (bytes > kDefaultValueMax) return value_release(value), raise_error_text(err::kDefaultTooLarge, kDefaultValueMaxText), 0;
    record.resize(kDefaultValueAt + bytes, 0);
    // A null is sent as flag 1 without value bytes, so its text follows directly at 144.
    record[kDefaultKindFields] = null ? 1 : 0;
    if (bytes) std::memcpy(record.data() + kDefaultValueAt, value->data(), bytes);
    value_release(value);
    // A 4-byte value ends at 148, and the text starts there.
    text_at = kDefaultValueAt + bytes;
  }
  put_creation_head(record, target);
  put_record_u32(record, kDefaultTypeAt, type);
  // Tells the meaning of the owner key: 1 for a table's column, 0 for a domain, whose column
  // number is 0.
  put_record_u16(record, kDefaultForColumnAt, owner.column != 0 ? 1 : 0);
  put_record_u16(record, kDefaultKindAt, kind);
  put_record_u32(record, kDefaultOwnerAt, owner.key);
  put_record_u16(record, kDefaultColumnAt, owner.column);
  // The value's size varies, so the record carries the offset of its text. It must be the same
  // offset that append_text gets.
  put_record_u32(record, kDefaultTextPointerAt, static_cast<std::uint32_t>(text_at));
  append_text(record, text_at, definition_text());
  DataDefinitionStatement statement;
  statement.record = std::move(record);
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

/* CREATE RULE name ON {[TABLE] table | DOMAIN domain} {AS | CHECK} condition */
std::uintptr_t exec_create_rule() {
  skip_token();  // CREATE
  skip_token();  // RULE
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  skip_token();  // ON
  // Kept in a variable because resolving the reference moves past the word DOMAIN, and the choice
  // is needed twice more below.
  const bool on_domain = at_secondary(sec::kDomain);
  const ObjectReference ref = on_domain ? resolve_rule_domain(db) : resolve_rule_table(db);
  if (!ref.database) return 0;
  skip_token();  // AS or CHECK
  // Created only now, so that the compiler's first token is the start of the condition.
  SqlReader reader;
  sql::ValueNode condition;
  if (on_domain) {
    const wire::RecordView domain = cached_object(db, ref.key);
    // A domain has no columns, so the condition is compiled against the domain's name, owner, type
    // and key.
    const sql::RuleDomain value{domain.name(), domain.owner(), dictionary::dd_domain_type_word(domain), ref.key};
    reader.catalog.set_statement_database(&db);
    condition = sql::compile_domain_rule_condition(reader.compiler, value);
  } else {
    const wire::RecordView table = cached_object(db, ref.key);
    sql::CatalogTable columns;
    // The table's columns are loaded through the catalog so that the condition can name them;
    // without them there is nothing to compile against.
    if (!reader.catalog.find_table(db.alias, table.owner(), table.name(), columns)) return 0;
    condition = sql::compile_rule_condition(reader.compiler, columns);
  }
  if (!condition) return 0;
  // Only a compiled condition moves the interpreter forward; the failure return above leaves its
  // position as it was.
  reader.done();
  DataDefinitionStatement statement;
  statement.record = definition_record(op::kCreateRule, wire::packed::kRuleBytes, db);
  put_creation_head(statement.record, target);
  put_record_u16(statement.record, kRuleForTableAt, on_domain ? 0 : 1);
  put_record_u32(statement.record, kRuleOwnerAt, ref.key);
  // The condition and the text travel as separate parts of the statement, not inside the fixed
  // record as in CREATE DEFAULT, so no text offset is written here.
  statement.rule = std::move(condition);
  statement.text = definition_text();
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

/* CREATE VIEW name [(column {, column})] AS query [WITH CHECK OPTION] */
std::uintptr_t exec_create_view() {
  skip_token();  // CREATE
  skip_token();  // VIEW
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  OpenDatabaseEntry& db = *target.database;
  std::vector<std::string> names;
  if (at(tok::kLParen)) {
    // Each turn first skips the opening parenthesis or the comma before the name, so the list
    // needs at least one name and an empty pair of parentheses does not count as no list.
    do {
      skip_token();  // ( or ,
      char name[kNameBuffer] = {};
      if (!eval_name_operand(name)) return 0;
      // Names are compared with names_differ, the same test that finds columns elsewhere, so two
      // spellings which it treats as equal count as a repeat.
      for (const std::string& seen : names)
        if (names_differ(seen.c_str(), name) == 0) return raise_error(err::kComponentRepeated), 0;
      names.emplace_back(name);
    } while (at(tok::kComma));
    if (!at(tok::kRParen)) return raise_error(err::kIncorrectStatementSyntax), 0;
    skip_token();
  }
  skip_token();  // AS
  SqlReader reader;
  std::unique_ptr<ExprHolder> query = sql::compile_view_query(reader.compiler);
  if (!query || !query->result) return 0;
  // The option is read from the reader's tokens, because the interpreter's own position is still
  // at the start of the query until done runs.
  const bool check_option = reader.tokens.accept(tok::kWith);
  if (check_option) {
    reader.tokens.skip();  // CHECK
    reader.tokens.skip();  // OPTION
  }
  reader.done();
  const ResultDescription& result = *query->result;
  // Hidden columns stand at the end of the result and are not part of the view: with five columns
  // and one hidden, the first four are shown.
  const std::size_t shown = result.columns.size() - result.hidden;
  // A given name list must name every shown column; without a list the query's own column names
  // are used.
  if (!names.empty() && names.size() != shown) return raise_error(err::kColumnListSize), 0;
  DataDefinitionStatement statement;
  for (std::size_t i = 0; i < shown; ++i) {
    TableColumnEntry column;
    const std::string& name = names.empty() ? std::string(result.columns[i].name) : names[i];
    // At most one byte less than the field is copied, so a long name cannot run into the next
    // field.
    std::memcpy(column.name, name.data(), std::min(name.size(), sizeof column.name - 1));
    const ColumnSource& source = result.sources[i];
    // A column that comes from a domain keeps the domain's key, so its definition stays tied to
    // the domain. Otherwise the plain type word is stored in the same field, and the kind says
    // which it is.
    column.kind = source.domain != 0 ? wire::dict::kComponentDomainBased : wire::dict::kComponentTyped;
    column.type_or_domain = source.domain != 0 ? source.domain : result.columns[i].type;
    column.nulls_allowed = 1;
    statement.columns.push_back(column);
    // Packs the source table and column into one word by their bytes, so that in memory the table
    // always comes first. On a little-endian host table 1 and column 2 give 0x00020001.
    std::uint8_t word[4];
    wire::store_u16(word, source.table, wire::host_order());
    wire::store_u16(word + 2, source.column, wire::host_order());
    statement.view_words.push_back(wire::load_u32(word, wire::host_order()));
  }
  statement.record = definition_record(op::kCreateView, wire::packed::kViewColumns, db);
  put_creation_head(statement.record, target);
  put_record_u32(statement.record, kViewCheckAt, check_option ? 1 : 0);
  put_record_u16(statement.record, kViewSlotsAt, result.slots);
  // From here on the reference result is dangling, so everything taken from it, the slot count
  // included, must be read above this line. The query is then sent without its result description.
  query->result.reset();
  statement.view = std::move(query);
  statement.text = definition_text();
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

/* CREATE VARIABLE type name [= value] | CREATE COUNTER [VARIABLE] type name [= value]
   | CREATE COLLATING SEQUENCE [VARIABLE] name = (element {, element}) */
std::uintptr_t exec_create_variable() {
  skip_token();  // CREATE
  // Collating sequences are handled completely in this branch, because they have no type and their
  // value is a list of elements. The record is otherwise laid out like that of any variable.
  if (at_secondary(sec::kCollating)) {
    skip_token();  // COLLATING
    skip_token();  // SEQUENCE
    if (at_secondary(sec::kVariable)) skip_token();
    CreateTarget target;
    if (!resolve_create_target(&target)) return 0;
    if (target.pass_through) return pass_through(target);
    // The parsed table is copied whole into the value field, so its size must match both the type
    // word and the fixed text offset.
    std::uint8_t table[kCollatingTableBytes];
    if (!parse_collating_table(table)) return 0;
    std::vector<std::uint8_t> record = definition_record(op::kCreateVariable, kCollatingTextAt, *target.database);
    put_creation_head(record, target);
    put_record_u32(record, kVariableTypeAt, kCollatingTableType);
    // Exactly three bytes are copied; a fourth would write the terminator into the byte after the
    // tag.
    std::memcpy(record.data() + kVariableTagAt, kSequenceTag, 3);
    put_record_u32(record, kVariableTextPointerAt, static_cast<std::uint32_t>(kCollatingTextAt));
    std::memcpy(record.data() + kVariableValueAt, table, sizeof table);
    append_text(record, kCollatingTextAt, definition_text());
    DataDefinitionStatement statement;
    statement.record = std::move(record);
    send_definition_request(*target.database, StatementRecord(std::move(statement)));
    return 0;
  }
  // Remembered before the word is skipped, since the tag and the type check further down depend on
  // it.
  const bool counter = at_secondary(sec::kCounter);
  skip_token();  // COUNTER or VARIABLE
  if (counter && at_secondary(sec::kVariable)) skip_token();
  const TypeWord type = parse_type_keyword(false);
  // A storage of 0 means that no type was read; the statement ends here before anything is
  // resolved or built.
  if (type_storage(type) == 0) return 0;
  const unsigned storage = type_storage(type);
  // Accepts one range of storage codes except object names and C strings, plus the two long types
  // outside it. The comparison relies on the numeric order of the codes, so a new code placed in
  // the range is accepted by itself.
  if (!((storage >= SC_UNICODE && storage <= SC_DECIMAL && storage != SC_OBJNAME && storage != SC_CSTRING) ||
        storage == SC_LONGBIN || storage == SC_LONGCHAR))
    return raise_error(err::kIllegalVariableType), 0;
  // Checks the declared length, not the value's, so an oversized type is refused even without an
  // initial value.
  if (type_length(type) > kVariableValueMax) return raise_error_text(err::kVariableTooLarge, kVariableValueMaxText), 0;
  if (counter && type != kCounterType) return raise_error(err::kNotImplemented), 0;
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return pass_through(target);
  // Stays null when no value is written. That case and an explicit NULL are treated alike from
  // here on.
  ValueRecord* value = nullptr;
  if (at(tok::kAssign)) {
    skip_token();
    value = value_convert(type, fetch_operand_value(0));
    if (!value) return 0;
  }
  const bool given = value && !value->is_null();
  // Without a value the room is still kept, filled with zeros: 4 bytes for an INTEGER, a 2-byte
  // zero length word for a VARCHAR. The null flag tells this from a real zero.
  const std::size_t bytes = given ? value_record_bytes(*value) : empty_record_bytes(type);
  std::vector<std::uint8_t> record = definition_record(op::kCreateVariable, kVariableValueAt + bytes, *target.database);
  put_creation_head(record, target);
  put_record_u32(record, kVariableTypeAt, type);
  std::memcpy(record.data() + kVariableTagAt, counter ? kCounterTag : kPlainTag, 3);
  record[kVariableNullAt] = given ? 0 : 1;
  if (given) std::memcpy(record.data() + kVariableValueAt, value->data(), bytes);
  // Released only after its bytes are in the record.
  if (value) value_release(value);
  const std::size_t text_at = kVariableTextAfterValue + bytes;
  put_record_u32(record, kVariableTextPointerAt, static_cast<std::uint32_t>(text_at));
  append_text(record, text_at, definition_text());
  DataDefinitionStatement statement;
  statement.record = std::move(record);
  send_definition_request(*target.database, StatementRecord(std::move(statement)));
  return 0;
}

/* SET VARIABLE [database !][creator .] name = value */
std::uintptr_t exec_set_variable() {
  // Accepts being called with or without SET still in front of VARIABLE.
  if (at(tok::kSet)) skip_token();
  skip_token();  // VARIABLE
  const ObjectReference ref = resolve_object(wire::OK_VARIABLE, false);
  if (!ref.database) return 0;
  // A database without a key is not an error: its connection is returned as the result, and no
  // request is built here.
  if (!ref.key) return reinterpret_cast<std::uintptr_t>(ref.database->connection);
  const wire::RecordView variable = cached_object(*ref.database, ref.key);
  // A collating sequence is also stored as a variable, but its value cannot be replaced; the class
  // tag gives it away.
  if (std::strncmp(variable.bytes().text(variable.body() + wire::dict::kVariableClass), kSequenceTag, 3) == 0)
    return raise_error(err::kCannotSetSequence), 0;
  const TypeWord type = variable.variable_type();
  skip_token();  // =
  ValueRecord* value = value_convert(type, fetch_operand_value(0));
  if (!value) return 0;
  // The value's bytes, and a terminating zero for the character types.
  const unsigned storage = type_storage(type);
  const bool terminated = storage == SC_UNICODE || storage == SC_CHAR || storage == SC_VARCHAR;
  // A VARCHAR "abc" needs 2 + 3 + 1 = 6 bytes, so the request is 70 bytes long. A null sends only
  // the 64 fixed bytes.
  const std::size_t bytes = value->is_null() ? 0 : value_record_bytes(*value) + (terminated ? 1 : 0);
  const std::size_t size = kSetValueAt + bytes;
  // Zeroed memory matters: the terminator is counted in the size but never written, and header
  // fields not set below stay 0.
  auto* m = static_cast<std::uint8_t*>(std::calloc(1, size));
  if (!m) return value_release(value), raise_error(err::kOutOfMemory), 0;
  wire::store_u32(m + wire::kRequestLengthOffset, static_cast<std::uint32_t>(size), wire::host_order());
  m[wire::kRequestKindOffset] = op::kSetVariable;
  wire::store_u32(m + kSetDatabaseAt, ref.database->database_number, wire::host_order());
  wire::store_u32(m + kSetKeyAt, ref.key, wire::host_order());
  wire::store_u32(m + kSetTypeAt, type, wire::host_order());
  m[kSetNullAt] = value->is_null() ? 1 : 0;
  // Copies the value without the terminator, whose place is already zero. Must come before the
  // release.
  if (!value->is_null()) std::memcpy(m + kSetValueAt, value->data(), value_record_bytes(*value));
  value_release(value);
  // The buffer is handed on here and is not freed by this function, so nothing may touch it after
  // this call.
  request_queue_statement(ref.database->connection, m, kSetVariableReplySize, nullptr);
  return 0;
}

}  // namespace brenvox
