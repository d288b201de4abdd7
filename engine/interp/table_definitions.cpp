// CREATE TABLE, DROP, RENAME and ALTER TABLE at run time.
#include "engine/interp/table_definitions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/session_databases.h"
#include "engine/interp/definition_requests.h"
#include "engine/interp/object_names.h"
#include "engine/interp/object_references.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

constexpr ErrorCode kDuplicateColumn = -12351;     // "Duplicate column declaration: '%s'"
constexpr ErrorCode kDomainForbidsNull = -12324;   // "The domain of column %s does not allow NULL values"
constexpr ErrorCode kSimpleDomainRequired = -12348;  // "A simple domain is required"
constexpr ErrorCode kIncorrectSyntax = -10101;

// CREATE TABLE record: column count and VIRTUAL after the creation head.
constexpr std::size_t kTableColumnCountAt = 120, kTableVirtualAt = 122, kTableRecordSize = 124;

bool at(std::uint8_t kind) { return current_token_kind() == kind; }
bool at_secondary(std::uint8_t sub) { return at(tok::kSecondary) && current_token_sub() == sub; }

// A column's type: a domain reference (a name operand or ":" before it)
// or a data type. False after raising.
bool parse_component_type(const OpenDatabaseEntry& db, TableColumnEntry* column) {
  column->nulls_allowed = 1;
  if (at(tok::kColon) || at_name_operand()) {
    if (at(tok::kColon)) skip_token();
    const ObjectReference ref = resolve_object(wire::OK_DOMAIN, false);
    if (!ref.database) return false;
    if (ref.database != &db)
      return raise_error_two_texts(ddl_err::kIllegalDatabase, ref.database->alias, db.alias), false;
    const wire::RecordView domain = db.dictionary->dictionary->find_object(wire::OK_DOMAIN, wire::key_id(ref.key));
    if (domain.domain_component_count() != 1) return raise_error(kSimpleDomainRequired), false;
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

// One simple column: name, type, [NOT NULL | NULL]. False after raising.
bool parse_column(const OpenDatabaseEntry& db, std::vector<TableColumnEntry>& columns) {
  char name[kNameBuffer] = {};
  if (!eval_name_operand(name)) return false;
  for (const TableColumnEntry& c : columns)
    if (names_differ(c.name, name) == 0) return raise_error_text(kDuplicateColumn, name), false;
  TableColumnEntry column;
  std::memcpy(column.name, name, std::min(sizeof column.name - 1, std::strlen(name)));
  // Composite columns are made of the table's simple ones.
  if (at(tok::kLParen)) return raise_error(err::kNotImplemented), false;
  if (!parse_component_type(db, &column)) return false;
  if (at(tok::kNot)) {
    skip_token();
    skip_token();  // NULL
    column.nulls_allowed = 0;
  } else if (at(tok::kNull)) {
    skip_token();
    if (column.kind == 2 && column.nulls_allowed == 0) return raise_error_text(kDomainForbidsNull, name), false;
  }
  column.number = static_cast<std::uint16_t>(columns.size() + 1);
  columns.push_back(column);
  return true;
}

}  // namespace

std::uintptr_t compile_create_table() {
  skip_token();  // CREATE
  const bool is_virtual = at_secondary(sec::kVirtual);
  if (is_virtual) skip_token();
  skip_token();  // TABLE
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return reinterpret_cast<std::uintptr_t>(target.pass_through);
  OpenDatabaseEntry& db = *target.database;
  if (!at(tok::kLParen)) return raise_error(kIncorrectSyntax), 0;
  skip_token();
  DataDefinitionStatement statement;
  for (;;) {
    // Any error inside a column stops the statement: nothing is sent.
    if (!parse_column(db, statement.columns)) return 0;
    if (!at(tok::kComma)) break;
    skip_token();
  }
  if (!at(tok::kRParen)) return raise_error(kIncorrectSyntax), 0;
  statement.record = definition_record(op::kCreateTable, kTableRecordSize, db);
  put_creation_head(statement.record, target);
  put_record_u16(statement.record, kTableColumnCountAt, static_cast<std::uint16_t>(statement.columns.size()));
  statement.record[kTableVirtualAt] = is_virtual ? 1 : 0;
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

}  // namespace brenvox
