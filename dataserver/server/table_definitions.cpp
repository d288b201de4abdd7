// CREATE TABLE and ALTER TABLE requests: their fields read and checked,
// then the table changed through the catalog.
#include "dataserver/server/table_definitions.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/database_access.h"
#include "dataserver/store/column_storage.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// CREATE TABLE: the column count after the creation head.
constexpr std::size_t kTableColumnCountAt = 120;
// Where the numbers of composite columns begin. added_composite and the drop branch of ALTER TABLE
// take a number at or above it as composite without looking at the column itself, so the numbering
// in create_table_change has to keep to it.
constexpr std::uint16_t kFirstComposite = 256;
// These tell what the 32-bit number beside the kind is: a type code or a domain's key. A composite
// column without a domain has kind 0.
constexpr std::uint16_t kTypedColumn = 1, kDomainColumn = 2;

// ALTER TABLE fields.
constexpr std::size_t kAlterTableAt = 52, kAlterActionAt = 56, kAlterColumnAt = 60;
// The name field is 32 bytes wide (96 - 64). Member numbers take 2 bytes each from 108, so three
// members need a request of 114 bytes.
constexpr std::size_t kAddNameAt = 64, kAddKindAt = 96, kAddTypeAt = 100, kAddNullsAt = 104;
constexpr std::size_t kAddMemberCountAt = 106, kAddMembersAt = 108;
// The new name follows the 2-byte column number at 60 directly, unlike the name of an added
// column, and its 32 bytes end at 94, the size a rename asks for.
constexpr std::size_t kRenameToAt = 62;
// Least sizes, tested by each action before it reads its own fields. The one for an add covers no
// member list, which added_composite measures itself.
constexpr std::size_t kAlterAddSize = 108, kAlterDropSize = 62, kAlterRenameSize = 94;
constexpr std::uint16_t kAlterAdd = 0, kAlterDrop = 1, kAlterRename = 2;

// The result is the table's id after CREATE TABLE, the column's number after an ALTER TABLE add,
// and 0 after a drop or rename.
DefinitionOutcome created(std::uint32_t id) {
  DefinitionOutcome o;
  o.result = id;
  return o;
}

// The type a column of that kind takes: its own, or its simple domain's
// (whose NULL rule it then follows too). False for a bad kind or domain.
bool column_type(store::Connection* db, std::uint16_t kind, std::uint32_t type_or_domain,
                 catalog::TableColumn* column) {
  if (kind == kTypedColumn) {
    // The type code is taken unchecked here; both callers pass the column to stored_type_refusal
    // next.
    column->type = type_or_domain;
    return true;
  }
  if (kind != kDomainColumn || key_kind(type_or_domain) != OK_DOMAIN) return false;
  const auto components = catalog::domain_components(db, key_id(type_or_domain));
  // A domain of several components is composite and cannot type a simple column. An empty list
  // fails the same test, so components[0] exists below.
  if (components.size() != 1) return false;
  column->type = components[0].type;
  column->domain = key_id(type_or_domain);
  // The flag is only ever cleared here, so the stricter of column and domain wins: a column
  // declared without NULLs stays so over a domain that allows them. Callers must therefore set
  // nulls_ok before the call.
  if (!components[0].nulls_ok) column->nulls_ok = false;
  return true;
}

// A simple column of a type the stores do not keep, refused naming the
// type.
std::optional<DefinitionOutcome> stored_type_refusal(const catalog::TableColumn& column) {
  // By now a domain column carries its domain's type, so both kinds of simple column are tested
  // alike. Composite columns have type 0 and must not be passed here.
  if (is_stored_type(column.type)) return std::nullopt;
  DefinitionOutcome o = definition_refused(brenvox::err::kDalOnlyType, "column " + column.name + ": a type no store keeps");
  o.subject = declared_type_text(column.type);
  return o;
}

// A composite column's members (simple columns of the same request) and
// its composite domain, whose components they must match; members are
// kept by their column numbers. False for a bad member or domain.
bool composite_members(store::Connection* db, const brenvox::TableColumnEntry& e,
                       const std::vector<brenvox::TableColumnEntry>& entries, catalog::TableColumn* column) {
  // Stays empty when the column names no domain, which switches off the matching in the loop
  // below.
  std::vector<catalog::DomainComponent> components;
  if (e.kind == kDomainColumn) {
    if (key_kind(e.type_or_domain) != OK_DOMAIN) return false;
    components = catalog::domain_components(db, key_id(e.type_or_domain));
    // Equal lengths also keep components[i] in range in the loop.
    if (components.size() != e.components.size()) return false;
    column->domain = key_id(e.type_or_domain);
  } else if (e.kind != 0) {
    return false;
  }
  for (std::size_t i = 0; i < e.components.size(); ++i) {
    // The request gives members as positions from 0 in its own column list, not as column numbers.
    // With entries numbered 1, 256, 2, a composite column listing positions 0 and 2 keeps the
    // numbers 1 and 2. A member may stand later in the list than its composite column; its number
    // is then checked when the caller's loop reaches it, still before the table is created.
    const std::uint16_t position = e.components[i];
    // A composite column cannot be a member of another.
    if (position >= entries.size() || !entries[position].components.empty()) return false;
    const brenvox::TableColumnEntry& member = entries[position];
    if (!components.empty()) {
      const catalog::DomainComponent& c = components[i];
      // A component built on a domain accepts only a member of that same domain, and one with a
      // plain type only a member given that type directly. A member whose domain merely resolves
      // to the same type does not match.
      const bool same = c.domain != 0 ? member.kind == kDomainColumn && key_id(member.type_or_domain) == c.domain
                                      : member.kind == kTypedColumn && member.type_or_domain == c.type;
      if (!same) return false;
    }
    column->components.push_back(member.number);
  }
  column->type = 0;  // a composite column has no storage of its own
  column->nulls_ok = true;
  return true;
}

// Finds simple and composite columns alike; callers that want only simple ones test the number
// too. The pointer leads into the table's own list and lasts no longer than that.
const catalog::TableColumn* column_numbered(const catalog::CatalogTable& t, std::uint16_t number) {
  for (const catalog::TableColumn& c : t.columns)
    if (c.number == number) return &c;
  return nullptr;
}

// The composite column ALTER TABLE adds: its members are distinct simple
// columns of the table, matching the components of its composite domain
// when it names one. False for a bad member or domain.
bool added_composite(store::Connection* db, const DefinitionRequest& r, const catalog::CatalogTable& table,
                     catalog::TableColumn* column) {
  const std::uint16_t count = r.u16(kAddMemberCountAt);
  // The caller has checked the request up to the member list only, and the client's count decides
  // how far the list reaches.
  if (!r.has(kAddMembersAt + 2 * std::size_t{count})) return false;
  std::vector<catalog::DomainComponent> components;
  const ObjectKey domain = r.u32(kAddTypeAt);
  if (r.u16(kAddKindAt) == kDomainColumn) {
    if (key_kind(domain) != OK_DOMAIN) return false;
    components = catalog::domain_components(db, key_id(domain));
    if (components.size() != count) return false;
    column->domain = key_id(domain);
  } else if (r.u16(kAddKindAt) != 0) {
    return false;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t number = r.u16(kAddMembersAt + 2 * std::size_t{i});
    const catalog::TableColumn* member = column_numbered(table, number);
    // Here members come as column numbers of the existing table, not as positions as in CREATE
    // TABLE.
    if (!member || number >= kFirstComposite) return false;
    if (std::find(column->components.begin(), column->components.end(), number) != column->components.end())
      return false;
    if (!components.empty()) {
      const catalog::DomainComponent& c = components[i];
      // A catalog column of a domain carries the domain's type as well, so equal types prove
      // nothing until the member is known to have no domain.
      const bool same = c.domain != 0 ? member->domain == c.domain : member->domain == 0 && member->type == c.type;
      if (!same) return false;
    }
    column->components.push_back(number);
  }
  column->type = 0;  // a composite column has no storage of its own
  column->nulls_ok = true;
  return true;
}

// Both names go through name_key, so two spellings with one key count as the same column.
const catalog::TableColumn* column_named(const catalog::CatalogTable& t, const std::string& name) {
  for (const catalog::TableColumn& c : t.columns)
    if (catalog::name_key(c.name) == catalog::name_key(name)) return &c;
  return nullptr;
}

}  // namespace

// Builds the whole TableDefinition from the request's column list and hands it to the catalog in
// one call; a fault in any column returns before that call.
DefinitionOutcome create_table_change(DefinitionRequest& r) {
  std::int64_t owner = 0;
  // Besides checking, this fills in the owner's id, which is looked up for its name below.
  if (auto refused = creation_refusal(r, &owner)) return *refused;
  store::Connection* db = r.database.db();
  const auto& entries = r.statement.columns;
  // The head states the column count separately from the list, and the two must agree.
  if (entries.empty() || entries.size() != r.u16(kTableColumnCountAt))
    return definition_refused(brenvox::err::kIncorrectStatementSyntax, "column count");
  catalog::TableDefinition table;
  table.name = r.name(definition_field::kName);
  const auto owner_name = catalog::object_owner_name(db, owner);
  table.owner = owner_name.value_or("");
  // The simple counter is raised before the comparison and the composite one after it, so a list
  // of simple, composite, simple, composite must be numbered 1, 256, 2, 257.
  std::uint16_t simple = 0, composite = kFirstComposite;
  for (const brenvox::TableColumnEntry& e : entries) {
    catalog::TableColumn column;
    column.number = e.number;
    // A name that fills its field has no closing zero, so the length is bounded by the field.
    column.name.assign(e.name, strnlen(e.name, sizeof e.name));
    column.nulls_ok = e.nulls_allowed != 0;
    // Numbers follow the list: simple columns from 1, composite ones from 256.
    if (e.number != (e.components.empty() ? ++simple : composite++))
      return definition_refused(brenvox::err::kIncorrectStatementSyntax, "column " + column.name + ": bad number");
    // The order of this chain matters: column_type has to give the column its type before
    // stored_type_refusal can judge it.
    if (!e.components.empty()) {
      if (!composite_members(db, e, entries, &column))
        return definition_refused(brenvox::err::kUnknownObject, "column " + column.name + ": bad members or domain");
    } else if (!column_type(db, e.kind, e.type_or_domain, &column)) {
      return definition_refused(brenvox::err::kUnknownObject, "column " + column.name + ": no such type or domain");
    } else if (auto refused = stored_type_refusal(column)) {
      return *refused;
    }
    table.columns.push_back(column);
  }
  std::string error;
  const auto id = catalog::create_table(db, table, &error);
  if (!id) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return created(*id);
}

// Key, rights and table are checked once for all actions; the action then decides how the rest of
// the request is laid out, and each branch tests its length first.
DefinitionOutcome alter_table_change(DefinitionRequest& r) {
  const ObjectKey key = r.u32(kAlterTableAt);
  if (key_kind(key) != OK_TABLE) return definition_refused(brenvox::err::kUnknownTable, "not a table");
  if (auto refused = change_refusal(r, key)) return *refused;
  store::Connection* db = r.database.db();
  const auto table = catalog::read_table(db, key_id(key));
  if (!table) return definition_refused(brenvox::err::kUnknownTable, "no table");
  std::string error;
  switch (r.u16(kAlterActionAt)) {
    case kAlterAdd: {
      if (!r.has(kAlterAddSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short request");
      catalog::TableColumn column;
      column.name = r.name(kAddNameAt);
      // Tested ahead of the split below, so it covers simple and composite columns.
      if (column_named(*table, column.name)) return definition_refused(brenvox::err::kColumnExists, column.name + " exists");
      // A member count other than zero makes the column composite, and the type field then holds a
      // composite domain's key, if any.
      if (r.u16(kAddMemberCountAt) != 0) {
        if (!added_composite(db, r, *table, &column))
          return definition_refused(brenvox::err::kUnknownObject, "column " + column.name + ": bad members or domain");
        if (!catalog::add_composite_column(db, key_id(key), column, &error))
          return definition_refused(brenvox::err::kResourcesUnavailable, error);
        // Nothing in this function sets the number; it is whatever the catalog call left in the
        // column.
        return created(column.number);
      }
      column.nulls_ok = r.u16(kAddNullsAt) != 0;
      if (!column_type(db, r.u16(kAddKindAt), r.u32(kAddTypeAt), &column))
        return definition_refused(brenvox::err::kUnknownObject, "no such type or domain");
      if (auto refused = stored_type_refusal(column)) return *refused;
      // Tested after column_type because a domain can forbid NULLs even when the request allows
      // them.
      if (!column.nulls_ok) return definition_refused(brenvox::err::kNewColumnNulls, "a new column must allow NULLs");
      if (!catalog::add_column(db, key_id(key), column, &error)) return definition_refused(brenvox::err::kResourcesUnavailable, error);
      return created(column.number);
    }
    case kAlterDrop: {
      if (!r.has(kAlterDropSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short request");
      const std::uint16_t number = r.u16(kAlterColumnAt);
      // Composite columns cannot be dropped by this action: 256 and above get the same answer as a
      // missing number.
      if (!column_numbered(*table, number) || number >= kFirstComposite)
        return definition_refused(brenvox::err::kUnknownObject, "no such column");
      // Asked beforehand so that the client learns the column is in use instead of getting a
      // general failure from the drop.
      if (catalog::column_in_use(db, key_id(key), number))
        return definition_refused(brenvox::err::kObjectInUse, "a key or an index uses the column");
      if (!catalog::drop_column(db, key_id(key), number, &error)) return definition_refused(brenvox::err::kResourcesUnavailable, error);
      return created(0);
    }
    case kAlterRename: {
      if (!r.has(kAlterRenameSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short request");
      const std::uint16_t number = r.u16(kAlterColumnAt);
      const std::string name = r.name(kRenameToAt);
      // Unlike a drop, a rename takes composite columns too.
      if (!column_numbered(*table, number)) return definition_refused(brenvox::err::kUnknownObject, "no such column");
      // The search includes the column being renamed, so its present name counts as taken.
      if (column_named(*table, name)) return definition_refused(brenvox::err::kColumnExists, name + " exists");
      if (!catalog::rename_column(db, key_id(key), number, name, &error))
        return definition_refused(brenvox::err::kResourcesUnavailable, error);
      return created(0);
    }
    default:
      return definition_refused(brenvox::err::kIncorrectStatementSyntax, "unknown ALTER TABLE action");
  }
}

}  // namespace dataserver
