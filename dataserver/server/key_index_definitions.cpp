// CREATE DOMAIN, CREATE KEY and CREATE INDEX requests: their fields read
// and checked against the catalog, then the object created through it.
#include <string>

#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/table_definitions.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/base/table_descriptor.h"
#include "engine/wire/dictionary_privileges.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// CREATE DOMAIN fields.
constexpr std::size_t kDomainPrimaryAt = 121, kDomainOrderableAt = 122, kDomainNullsAt = 123;
// Components follow from 132 on, 8 bytes each, with the kind in the first two bytes and its value
// at +4; two components end at 132 + 16 = 148.
constexpr std::size_t kDomainArithmeticAt = 124, kDomainCountAt = 126, kDomainCollationAt = 128;
constexpr std::size_t kDomainComponentsAt = 132, kDomainComponentBytes = 8;
// The first kind carries a type word as its value, the second the object key of an existing
// domain.
constexpr std::uint16_t kTypedComponent = 1, kDomainComponent = 2;
// CREATE KEY fields.
constexpr std::size_t kKeyTableAt = 120, kKeyColumnAt = 124, kKeyTypeAt = 128, kKeyDeleteAt = 130;
// kKeySize ends right after the two-byte type at 128, the last field that every kind of key needs.
// The delete, update and reference fields behind it are read for foreign keys only.
constexpr std::size_t kKeyUpdateAt = 131, kKeyReferenceCountAt = 132, kKeyReferencesAt = 136, kKeySize = 130;
constexpr std::uint8_t kForeignKey = 2;
// CREATE INDEX fields.
constexpr std::size_t kIndexFormAt = 120, kIndexSuppressZeroAt = 121, kIndexSuppressNullAt = 122;
constexpr std::size_t kIndexDomainAt = 124, kIndexTableAt = 128, kIndexCountAt = 132, kIndexColumnsAt = 134;
// Ends after the four-byte domain key at 124. The column list of the table form is checked
// separately, once its count is known.
constexpr std::size_t kIndexDomainSize = 128;

DefinitionOutcome created(std::uint32_t id) {
  DefinitionOutcome o;
  o.result = id;
  return o;
}

// Looks a column up by its stored number, not by its position in the list.
bool has_column(const catalog::CatalogTable& t, std::uint16_t number) {
  for (const catalog::TableColumn& c : t.columns)
    if (c.number == number) return true;
  return false;
}

// A key of that kind already on the table (a primary key), or on the
// column (a primary or candidate key).
bool key_exists(store::Connection* db, std::uint32_t table, std::uint16_t column, bool any_column) {
  // The second query leaves foreign keys out, so a column that only refers to other tables can
  // still get a primary or candidate key.
  auto s =
      db->prepare(any_column ? "SELECT 1 FROM catalog_keys WHERE table_id = ?1 AND kind = ?3"
                             : "SELECT 1 FROM catalog_keys WHERE table_id = ?1 AND column_number = ?2 AND kind != ?4");
  s->bind(1, std::int64_t{table}).bind(2, std::int64_t{column}).bind(3, std::int64_t{brenvox::kKeyPrimary});
  s->bind(4, std::int64_t{kForeignKey});
  return s->step() == store::Step::row;
}

}  // namespace

// The three create functions share one order: the right to create, the fields and the objects they
// name, and last the catalog call that makes the object. A new check belongs before that call, so
// that a refusal leaves no half-made object behind.
DefinitionOutcome create_domain_change(DefinitionRequest& r) {
  std::int64_t owner = 0;
  if (auto refused = creation_refusal(r, &owner)) return *refused;
  const std::uint16_t count = r.u16(kDomainCountAt);
  // Guards every read in the loop below: a count of 3 needs 132 + 24 = 156 bytes. The product is
  // computed in size_t, so even the largest 16-bit count doesn't overflow.
  if (count == 0 || !r.has(kDomainComponentsAt + kDomainComponentBytes * count))
    return definition_refused(brenvox::err::kIncorrectStatementSyntax, "domain components");
  store::Connection* db = r.database.db();
  catalog::DomainDefinition d;
  d.name = r.name(definition_field::kName);
  d.owner = owner;
  d.is_primary = r.u8(kDomainPrimaryAt) != 0;
  d.orderable = r.u8(kDomainOrderableAt) != 0;
  d.calculable = r.u8(kDomainArithmeticAt) != 0;
  const ObjectKey collation = r.u32(kDomainCollationAt);
  // Key 0 means that no collation was given and skips the kind check.
  if (collation != 0 && key_kind(collation) != OK_VARIABLE) return definition_refused(brenvox::err::kUnknownObject, "collation");
  d.collation = key_id(collation);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = kDomainComponentsAt + kDomainComponentBytes * i;
    catalog::DomainComponent c;
    // The request's null flag applies only to a domain of one component. With a count of 3 each
    // component starts out allowing nulls, whatever the flag says; with a count of 1 and a flag of
    // 0 it doesn't.
    c.nulls_ok = count != 1 || r.u8(kDomainNullsAt) != 0;
    if (r.u16(at) == kTypedComponent) {
      c.type = r.u32(at + 4);
    } else if (r.u16(at) == kDomainComponent && key_kind(r.u32(at + 4)) == OK_DOMAIN) {
      // A domain used as a component must itself have exactly one component, so an unknown domain
      // (an empty list) and a composite one are refused alike. The type and null rule come from
      // the base and replace the value set above, while its id is kept as the link to it.
      const auto base = catalog::domain_components(db, key_id(r.u32(at + 4)));
      if (base.size() != 1) return definition_refused(brenvox::err::kUnknownObject, "component domain");
      c.type = base[0].type;
      c.domain = key_id(r.u32(at + 4));
      c.nulls_ok = base[0].nulls_ok;
    } else {
      return definition_refused(brenvox::err::kIncorrectStatementSyntax, "component kind");
    }
    d.components.push_back(c);
  }
  std::string error;
  const auto id = catalog::create_domain(db, d, &error);
  if (!id) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return created(*id);
}

DefinitionOutcome create_key_change(DefinitionRequest& r) {
  if (!r.has(kKeySize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short key");
  std::int64_t owner = 0;
  if (auto refused = creation_refusal(r, &owner)) return *refused;
  const ObjectKey table_key = r.u32(kKeyTableAt);
  if (key_kind(table_key) != OK_TABLE) return definition_refused(brenvox::err::kUnknownTable, "not a table");
  // The right to create objects isn't enough: the user must also be allowed to change the table
  // that gets the key.
  if (auto refused = change_refusal(r, table_key)) return *refused;
  store::Connection* db = r.database.db();
  const auto table = catalog::read_table(db, key_id(table_key));
  catalog::KeyDefinition k;
  k.name = r.name(definition_field::kName);
  k.owner = owner;
  k.table = key_id(table_key);
  k.column = r.u16(kKeyColumnAt);
  k.kind = static_cast<std::uint8_t>(r.u16(kKeyTypeAt));
  // The table is tested first, since has_column() dereferences it.
  if (!table || !has_column(*table, k.column)) return definition_refused(brenvox::err::kUnknownColumn, "no such column");
  // Asked before the column check, so a second primary key on the same column is reported as an
  // existing primary key, not as a column that has a key.
  if (k.kind == brenvox::kKeyPrimary && key_exists(db, k.table, k.column, true))
    return definition_refused(brenvox::err::kPrimaryKeyExists, "a primary key exists");
  if (k.kind != kForeignKey && key_exists(db, k.table, k.column, false))
    return definition_refused(brenvox::err::kColumnHasKey, "the column has a key");
  if (k.kind == kForeignKey) {
    const std::uint16_t count = r.u16(kKeyReferenceCountAt);
    // The list is measured before the loop reads it: two references need 136 + 8 = 144 bytes.
    if (!r.has(kKeyReferencesAt + 4 * std::size_t{count})) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "references");
    k.on_delete = r.u8(kKeyDeleteAt);
    k.on_update = r.u8(kKeyUpdateAt);
    for (std::uint16_t i = 0; i < count; ++i) {
      const ObjectKey referenced = r.u32(kKeyReferencesAt + 4 * i);
      // One reference that isn't a known table refuses the whole key; nothing has been created by
      // then.
      if (key_kind(referenced) != OK_TABLE || !catalog::read_table(db, key_id(referenced)))
        return definition_refused(brenvox::err::kUnknownTable, "referenced table");
      k.references.push_back(key_id(referenced));
    }
  } else if (k.kind != brenvox::kKeyUnique && k.kind != brenvox::kKeyPrimary) {
    // Foreign keys took the branch above, so whatever is neither unique nor primary here is an
    // unknown type.
    return definition_refused(brenvox::err::kIncorrectStatementSyntax, "key type");
  }
  std::string error;
  const auto id = catalog::create_key(db, k, &error);
  if (!id) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return created(*id);
}

DefinitionOutcome create_index_change(DefinitionRequest& r) {
  if (!r.has(kIndexDomainSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short index");
  std::int64_t owner = 0;
  if (auto refused = creation_refusal(r, &owner)) return *refused;
  store::Connection* db = r.database.db();
  catalog::IndexDefinition x;
  x.name = r.name(definition_field::kName);
  x.owner = owner;
  x.suppress_zero = r.u8(kIndexSuppressZeroAt) != 0;
  x.suppress_null = r.u8(kIndexSuppressNullAt) != 0;
  // Form 0 builds the index on a domain, any other value on columns of one table. Only the fields
  // of the chosen form are filled in, and the other's keep their defaults in the definition.
  if (r.u8(kIndexFormAt) == 0) {
    const ObjectKey domain = r.u32(kIndexDomainAt);
    if (key_kind(domain) != OK_DOMAIN || catalog::domain_components(db, key_id(domain)).empty())
      return definition_refused(brenvox::err::kUnknownObject, "no such domain");
    // An index on a domain needs the reference right on that domain, where one on a table needs
    // the right to change the table. A nonzero result is the right that is missing.
    if (const ErrorWord missing = r.database.missing_right(r.connection.user(), domain, 0, PRIV_REFERENCE))
      return definition_rights_refused(r, domain, missing);
    x.domain = key_id(domain);
  } else {
    const ObjectKey table_key = r.u32(kIndexTableAt);
    if (key_kind(table_key) != OK_TABLE) return definition_refused(brenvox::err::kUnknownTable, "not a table");
    if (auto refused = change_refusal(r, table_key)) return *refused;
    const auto table = catalog::read_table(db, key_id(table_key));
    const std::uint16_t count = r.u16(kIndexCountAt);
    // Also guards the dereference of table in the loop. Three columns need 134 + 6 = 140 bytes.
    if (!table || count == 0 || !r.has(kIndexColumnsAt + 2 * std::size_t{count}))
      return definition_refused(brenvox::err::kIncorrectStatementSyntax, "index columns");
    x.table = key_id(table_key);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t column = r.u16(kIndexColumnsAt + 2 * i);
      if (!has_column(*table, column)) return definition_refused(brenvox::err::kUnknownColumn, "no such column");
      // Columns are kept in the order of the request.
      x.columns.push_back(column);
    }
  }
  std::string error;
  const auto id = catalog::create_index(db, x, &error);
  if (!id) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return created(*id);
}

}  // namespace dataserver
