// CREATE TABLE, DROP, RENAME and ALTER TABLE at run time.
#include "engine/sql/definition_statements.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/table_descriptor.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/session_databases.h"
#include "engine/sql/composite_columns.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace running;

namespace {

// CREATE TABLE record: column count and VIRTUAL after the creation head.
constexpr std::size_t kTableColumnCountAt = 120, kTableVirtualAt = 122, kTableRecordSize = 124;

// ALTER TABLE record: the table, the action, then the action's fields.
constexpr std::size_t kAlterTableAt = 52, kAlterActionAt = 56, kAlterColumnAt = 60;
// The fields of an added column: 32 bytes of name from 64, its kind at 96, its type or domain at
// 100 and its NULL flag at 104.
constexpr std::size_t kAddNameAt = 64, kAddKindAt = 96, kAddTypeAt = 100, kAddNullsAt = 104;
// A new name starts where a drop record ends, so a rename is a drop record with 32 bytes more (62
// + 32 = 94). Member numbers start where the fixed part of an add record ends, at 108.
constexpr std::size_t kRenameToAt = 62, kAddMemberCountAt = 106, kAddMembersAt = 108;
constexpr std::size_t kAlterAddSize = 108, kAlterDropSize = 62, kAlterRenameSize = 94;
constexpr std::uint16_t kAlterAdd = 0, kAlterDrop = 1, kAlterRename = 2;

// Both tests only look at the current token; moving past it is left to the caller.
bool at(std::uint8_t kind) { return current_token_kind() == kind; }
bool at_secondary(std::uint8_t sub) { return at(tok::kSecondary) && current_token_sub() == sub; }

// One simple column: name, type, [NOT NULL | NULL]. False after raising.
bool parse_column(const OpenDatabaseEntry& db, std::vector<TableColumnEntry>& columns) {
  char name[kNameBuffer] = {};
  if (!eval_name_operand(name)) return false;
  // Only the columns parsed so far are compared, simple and composite alike, so the later of two
  // equal names is the one reported.
  for (const TableColumnEntry& c : columns)
    if (names_differ(c.name, name) == 0) return raise_error_text(err::kDuplicateColumn, name), false;
  TableColumnEntry column;
  // At most one byte less than the field is copied, so a longer name is cut here; the test for
  // duplicates above used the full name.
  std::memcpy(column.name, name, std::min(sizeof column.name - 1, std::strlen(name)));
  if (at(tok::kLParen)) {
    if (!parse_composite_column(db, columns, &column)) return false;
    // Composites are numbered apart from simple columns. They are counted before this one is
    // added, so the first gets kFirstCompositeColumn itself and the second gets one more.
    std::uint16_t composites = 0;
    for (const TableColumnEntry& c : columns) composites = static_cast<std::uint16_t>(composites + !c.components.empty());
    column.number = static_cast<std::uint16_t>(kFirstCompositeColumn + composites);
    columns.push_back(column);
    return true;
  }
  if (!parse_component_type(db, &column)) return false;
  if (at(tok::kNot)) {
    skip_token();
    skip_token();  // NULL
    column.nulls_allowed = 0;
  } else if (at(tok::kNull)) {
    skip_token();
    // Kind 2 is a column typed by a domain. An explicit NULL cannot loosen a domain that forbids
    // it; with neither NULL nor NOT NULL the column keeps what parse_component_type set.
    if (column.kind == 2 && column.nulls_allowed == 0) return raise_error_text(err::kDomainForbidsNull, name), false;
  }
  // Simple columns count from 1 and pass over composites: in the order a, b, a composite, c, the
  // simple ones get 1, 2 and 3. The count must precede the push_back, or the column would count
  // itself.
  std::uint16_t simple = 0;
  for (const TableColumnEntry& c : columns) simple = static_cast<std::uint16_t>(simple + c.components.empty());
  column.number = static_cast<std::uint16_t>(simple + 1);
  columns.push_back(column);
  return true;
}

}  // namespace

// Compiles and sends the whole statement in one go. A result other than 0 is the target's
// pass_through pointer, returned before the column list is read; 0 comes back both after sending
// and after an error.
std::uintptr_t compile_create_table() {
  skip_token();  // CREATE
  // The test must come before the token is skipped, as it looks only at the current one; the
  // answer is kept for the record's flag.
  const bool is_virtual = at_secondary(sec::kVirtual);
  if (is_virtual) skip_token();
  skip_token();  // TABLE
  CreateTarget target;
  if (!resolve_create_target(&target)) return 0;
  if (target.pass_through) return reinterpret_cast<std::uintptr_t>(target.pass_through);
  OpenDatabaseEntry& db = *target.database;
  if (!at(tok::kLParen)) return raise_error(err::kIncorrectStatementSyntax), 0;
  skip_token();
  DataDefinitionStatement statement;
  // A column is parsed before any comma or parenthesis is looked at, so an empty list fails in
  // parse_column, and so does a comma with no column after it.
  for (;;) {
    // Any error inside a column stops the statement: nothing is sent.
    if (!parse_column(db, statement.columns)) return 0;
    if (!at(tok::kComma)) break;
    skip_token();
  }
  if (!at(tok::kRParen)) return raise_error(err::kIncorrectStatementSyntax), 0;
  // The record is built only once the closing parenthesis is seen. Its column count includes
  // composites, and the columns themselves travel beside it in the statement.
  statement.record = definition_record(op::kCreateTable, kTableRecordSize, db);
  put_creation_head(statement.record, target);
  put_record_u16(statement.record, kTableColumnCountAt, static_cast<std::uint16_t>(statement.columns.size()));
  statement.record[kTableVirtualAt] = is_virtual ? 1 : 0;
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

std::uintptr_t compile_alter_table() {
  skip_token();  // ALTER
  skip_token();  // TABLE
  const ObjectReference ref = resolve_object(wire::OK_TABLE, false);
  if (!ref.database) return 0;
  // A database without a dictionary has nothing to look columns up in, so its connection is
  // returned instead, before the action is read.
  if (!has_dictionary(ref.database)) return reinterpret_cast<std::uintptr_t>(ref.database->connection);
  OpenDatabaseEntry& db = *ref.database;
  if (!ddl_check_object(db, ref.key, ref.name)) return 0;
  const dictionary::DatabaseUserEntry& user = *db.dictionary;
  // The lookup gives 0 when the column exists and an error word otherwise. ADD and the new name of
  // a rename therefore treat 0 as a clash, while the column to drop or rename must give 0.
  const auto column_number = [&](const char* name, std::uint16_t* number) {
    return dictionary::lookup_table_column(user, ref.key, name, number);
  };
  std::uint16_t action = 0;
  std::vector<std::uint8_t> record;
  if (at_secondary(sec::kAdd) || at_secondary(sec::kAppend)) {
    skip_token();
    if (at_secondary(sec::kColumn)) skip_token();
    char name[kNameBuffer] = {};
    if (!eval_name_operand(name)) return 0;
    std::uint16_t existing = 0;
    if (column_number(name, &existing) == 0) return raise_error_text(err::kColumnExists, name), 0;
    action = kAlterAdd;
    if (at(tok::kLParen)) {
      TableColumnEntry composite;
      std::memcpy(composite.name, name, strnlen(name, sizeof composite.name - 1));
      std::vector<std::uint16_t> members;
      const wire::RecordView table = db.dictionary->dictionary->find_object(wire::OK_TABLE, wire::key_id(ref.key));
      if (!parse_added_composite_column(db, table, &composite, &members)) return 0;
      // Each member adds a 16-bit column number after the fixed part: three members make a record
      // of 114 bytes, with their numbers at 108, 110 and 112.
      record = definition_record(op::kAlterTable, kAlterAddSize + 2 * members.size(), db);
      put_record_name(record, kAddNameAt, name);
      put_record_u16(record, kAddKindAt, composite.kind);
      put_record_u32(record, kAddTypeAt, composite.type_or_domain);
      put_record_u16(record, kAddNullsAt, 1);
      put_record_u16(record, kAddMemberCountAt, static_cast<std::uint16_t>(members.size()));
      for (std::size_t i = 0; i < members.size(); ++i) put_record_u16(record, kAddMembersAt + 2 * i, members[i]);
    } else {
      TableColumnEntry column;
      // The second test catches a domain that forbids NULL even when the statement says nothing
      // about it. An explicit NULL is accepted and skipped, and the record's flag is then 1 in
      // every case.
      if (!parse_component_type(db, &column)) return 0;
      // A new column must allow NULLs: the rows already there have none.
      if (at(tok::kNot) || column.nulls_allowed == 0) return raise_error(err::kNewColumnNulls), 0;
      if (at(tok::kNull)) skip_token();
      record = definition_record(op::kAlterTable, kAlterAddSize, db);
      put_record_name(record, kAddNameAt, name);
      put_record_u16(record, kAddKindAt, column.kind);
      put_record_u32(record, kAddTypeAt, column.type_or_domain);
      put_record_u16(record, kAddNullsAt, 1);
    }
  } else if (at_secondary(sec::kDrop) || at_secondary(sec::kRename)) {
    // Which of the two it is must be read before the keyword is skipped; both then share the
    // parsing and lookup of the existing column.
    const bool rename = at_secondary(sec::kRename);
    skip_token();
    if (at_secondary(sec::kColumn)) skip_token();
    char name[kNameBuffer] = {};
    if (!eval_name_operand(name)) return 0;
    std::uint16_t number = 0;
    // The lookup's own error word is raised with the name, so the message tells why this column
    // was not found.
    if (const auto word = column_number(name, &number)) return raise_word(word, name), 0;
    action = rename ? kAlterRename : kAlterDrop;
    record = definition_record(op::kAlterTable, rename ? kAlterRenameSize : kAlterDropSize, db);
    put_record_u16(record, kAlterColumnAt, number);
    if (rename) {
      skip_token();  // TO
      char new_name[kNameBuffer] = {};
      if (!eval_name_operand(new_name)) return 0;
      std::uint16_t taken = 0;
      // The old name is still in the dictionary at this point, so renaming a column to its present
      // name is refused as well.
      if (column_number(new_name, &taken) == 0) return raise_error_text(err::kColumnExists, new_name), 0;
      put_record_name(record, kRenameToAt, new_name);
    }
  } else {
    return 0;  // no other change of a table is asked for
  }
  // Table and action stand at the same offsets in all three forms, below the first field of any
  // action, so they can be filled in last for whichever record was built.
  put_record_u32(record, kAlterTableAt, ref.key);
  put_record_u16(record, kAlterActionAt, action);
  DataDefinitionStatement statement;
  // Unlike CREATE TABLE, the statement's column list stays empty: the record alone describes the
  // change.
  statement.record = std::move(record);
  send_definition_request(db, StatementRecord(std::move(statement)));
  return 0;
}

}  // namespace brenvox
