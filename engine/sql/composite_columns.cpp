// Parsing a composite column of CREATE TABLE and ALTER TABLE ADD.
#include "engine/sql/composite_columns.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/dictionary_area.h"
#include "engine/sql/definition_requests.h"
#include "engine/sql/object_references.h"
#include "engine/sql/statement_hooks.h"

namespace brenvox {

using namespace running;

namespace {

// Resolves the member list of a composite column against the columns listed so far and records
// each member as a position in that list. An optional composite domain gives one component per
// member; with it, members not yet listed are created as columns, without it each must exist. The
// path for an existing table rebuilds its columns as such a list, runs the same parser, then
// refuses created columns and translates positions into column numbers. A failure can leave the
// list and the composite entry partly filled.
constexpr std::uint16_t kTypedColumn = 1, kDomainColumn = 2;

bool at(std::uint8_t kind) { return current_token_kind() == kind; }

// What a domain's component gives a column: its kind, type or domain key
// and NULL rule.
TableColumnEntry component_column(const wire::RecordView& domain, std::size_t i) {
  const wire::TypeComponentView c = domain.domain_component(i);
  TableColumnEntry out;
  out.kind = c.domain_based() ? kDomainColumn : kTypedColumn;
  // The field holds a domain key or a type word depending on kind, so two entries match only when
  // both fields agree. The key comes from the record the component refers to inside the same
  // domain bytes.
  out.type_or_domain = c.domain_based() ? wire::RecordView(domain.bytes(), c.domain_record()).key() : c.type();
  out.nulls_allowed = c.nulls_ok() ? 1 : 0;
  return out;
}

// The composite domain after the member list, of as many components as
// there are members; a null view when there is none. False after raising.
bool parse_composite_domain(const OpenDatabaseEntry& db, std::size_t members, wire::RecordView* domain) {
  // Without a separator or a name there is no domain: the view stays as the caller passed it, and
  // that is still success.
  if (!at(tok::kColon) && !at(tok::kArrow) && !at_name_operand()) return true;
  // The separator is optional, so a token is skipped only when the name does not follow directly.
  if (!at_name_operand()) skip_token();
  const ObjectReference ref = resolve_object(wire::OK_DOMAIN, false);
  if (!ref.database) return false;
  // The domain must come from the database entry of the table, since its key is looked up in that
  // entry's dictionary next.
  if (ref.database != &db)
    return raise_error_two_texts(err::kIllegalDatabase, ref.database->alias, db.alias), false;
  *domain = db.dictionary->dictionary->find_object(wire::OK_DOMAIN, wire::key_id(ref.key));
  if (domain->domain_component_count() < 2) return raise_error(err::kCompositeDomainRequired), false;
  // Equal counts let the caller use a member's index as its component index.
  if (domain->domain_component_count() != members) return raise_error(err::kMemberCountMismatch), false;
  return true;
}

std::size_t position_named(const std::vector<TableColumnEntry>& columns, const char* name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (names_differ(columns[i].name, name) == 0) return i;
  // Not found is reported as the list's size, which is also the position a column appended next
  // will take.
  return columns.size();
}

}  // namespace

bool parse_composite_column(const OpenDatabaseEntry& db, std::vector<TableColumnEntry>& columns,
                            TableColumnEntry* composite) {
  skip_token();  // (
  std::vector<std::string> members;
  do {
    char name[kNameBuffer] = {};
    if (!eval_name_operand(name)) return false;
    // A member named like the composite column would declare that name twice.
    if (names_differ(name, composite->name) == 0) return raise_error_text(err::kDuplicateColumn, name), false;
    for (const std::string& m : members)
      if (names_differ(m.c_str(), name) == 0) return raise_error(err::kComponentRepeated), false;
    members.emplace_back(name);
  } while (at(tok::kComma) && (skip_token(), true));
  if (!at(tok::kRParen)) return raise_error(err::kIncorrectStatementSyntax), false;
  skip_token();
  wire::RecordView domain;
  if (!parse_composite_domain(db, members.size(), &domain)) return false;
  std::uint16_t simple_count = 0;
  // Composite columns are left out, as only simple ones use up numbers here. With two simple and
  // two composite columns listed, a created member gets number 3 but position 4.
  for (const TableColumnEntry& c : columns) simple_count = static_cast<std::uint16_t>(simple_count + c.components.empty());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::size_t position = position_named(columns, members[i].c_str());
    if (position < columns.size()) {
      const TableColumnEntry& member = columns[position];
      // A composite column cannot itself be a member.
      if (!member.components.empty()) return raise_error(err::kSimpleColumn), false;
      if (domain) {
        // Kind and type or domain must match the component; the NULL rule is not compared, so a
        // listed column keeps its own.
        const TableColumnEntry wanted = component_column(domain, i);
        if (member.kind != wanted.kind || member.type_or_domain != wanted.type_or_domain)
          return raise_error(err::kComponentTypeMismatch), false;
      }
    } else {
      if (!domain) return raise_error_text(err::kUnknownSimpleColumn, members[i].c_str()), false;
      TableColumnEntry added = component_column(domain, i);
      // The copy writes no terminator, so it relies on the name field starting out zeroed.
      std::memcpy(added.name, members[i].c_str(), std::min(sizeof added.name - 1, members[i].size()));
      added.number = ++simple_count;
      columns.push_back(added);
    }
    // Right for both branches: a created column was just appended at this very position.
    composite->components.push_back(static_cast<std::uint16_t>(position));
  }
  if (domain) {
    composite->kind = kDomainColumn;
    composite->type_or_domain = domain.key();
  }
  composite->nulls_allowed = 1;
  return true;
}

bool parse_added_composite_column(const OpenDatabaseEntry& db, const wire::RecordView& table,
                                  TableColumnEntry* composite, std::vector<std::uint16_t>* members) {
  // The table's columns as CREATE TABLE would list them: the simple ones
  // with their types, the composite ones only so that they are no members.
  std::vector<TableColumnEntry> columns;
  for (std::size_t i = 0; i < table.column_total(); ++i) {
    const wire::ColumnView c = table.column(i);
    TableColumnEntry entry;
    std::memcpy(entry.name, c.name(), strnlen(c.name(), sizeof entry.name - 1));
    entry.number = c.number();
    if (c.component_count() != 0) {
      // The placeholder only makes the list non-empty, which marks the entry as composite; its
      // value is not read as a position.
      entry.components.push_back(0);
    } else {
      const wire::TypeComponentView type = c.component_type();
      entry.kind = type.domain_based() ? kDomainColumn : kTypedColumn;
      entry.type_or_domain =
          type.domain_based() ? wire::RecordView(table.bytes(), type.domain_record()).key() : type.type();
    }
    columns.push_back(entry);
  }
  // The parser only appends, so a larger size afterwards means that the domain caused a column to
  // be created, and the first such entry sits at this index.
  const std::size_t existing = columns.size();
  if (!parse_composite_column(db, columns, composite)) return false;
  // A member the table does not have would be a new column.
  if (columns.size() > existing) return raise_error_text(err::kUnknownSimpleColumn, columns[existing].name), false;
  // Positions count composite entries too, so they cannot stand in for the table's column numbers.
  for (const std::uint16_t position : composite->components) members->push_back(columns[position].number);
  return true;
}

}  // namespace brenvox
