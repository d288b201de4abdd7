// Creating and reading the defaults of columns and domains.
#include "dataserver/catalog/default_catalog.h"

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/domain_catalog.h"
#include "engine/wire/dictionary_layout.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/catalog/variable_catalog.h"

namespace dataserver::catalog {

using brenvox::wire::OK_DEFAULT;
using brenvox::wire::OK_DOMAIN;
using brenvox::wire::OK_TABLE;

namespace {

// A domain's default has column number 0.
bool has_default(store::Connection* db, std::uint32_t owner_kind, std::uint32_t owner_id, std::uint16_t column) {
  // The kind belongs in the key because a table and a domain may have the same id.
  auto s = db->prepare("SELECT 1 FROM catalog_defaults WHERE owner_kind = ?1 AND owner_id = ?2 AND column_number = ?3");
  s->bind(1, std::int64_t{owner_kind}).bind(2, std::int64_t{owner_id}).bind(3, std::int64_t{column});
  return s->step() == store::Step::row;
}

// Why the default cannot belong to its column or domain, or empty.
std::string owner_refusal(store::Connection* db, const DefaultDefinition& d) {
  // A nonzero domain_id decides that the default belongs to a domain; table_id and column are then
  // ignored.
  if (d.domain_id) {
    const std::vector<DomainComponent> components = domain_components(db, d.domain_id);
    if (components.empty()) return "unknown domain";
    // A default holds a single value, so it fits only a domain with exactly one component.
    if (components.size() != 1) return "the domain is not simple";
    if (has_default(db, OK_DOMAIN, d.domain_id, 0)) return "the domain has a default already";
    return {};
  }
  const auto table = read_table(db, d.table_id);
  if (!table) return "unknown table";
  // Column numbers start at 1: a table with 3 columns accepts 1 to 3 and refuses 0 and 4.
  if (d.column < 1 || d.column > table->columns.size()) return "unknown column " + std::to_string(d.column);
  if (has_default(db, OK_TABLE, d.table_id, d.column)) return "the column has a default already";
  return {};
}

// Reads by position, so each query handed to it must begin with kind, counter_id, value and
// value_null in that order; further columns may follow.
ColumnDefault read_default(store::Statement& s) {
  ColumnDefault d;
  d.kind = static_cast<std::uint16_t>(s.number(0));
  d.counter_id = s.is_null(1) ? 0 : static_cast<std::uint32_t>(s.number(1));
  d.value = s.blob(2);
  d.value_null = s.number(3) != 0;
  return d;
}

// The class test matters because an id in catalog_variables may belong to something other than a
// counter.
bool is_counter(store::Connection* db, std::uint32_t id) {
  auto s = db->prepare("SELECT 1 FROM catalog_variables WHERE id = ?1 AND class = ?2");
  return s->bind(1, std::int64_t{id}).bind(2, kCounterTag).step() == store::Step::row;
}

}  // namespace

// Makes every check before the first write, so a refused definition leaves the catalog as it was.
// The default becomes an object of its own, with a row in catalog_objects and its details in
// catalog_defaults under the same id.
std::optional<std::uint32_t> create_default(store::Connection* db, const DefaultDefinition& d, std::string* error) {
  const auto owner = owner_id(db, d.owner);
  // The refusal from the table or domain takes precedence over a bad kind, a missing counter and
  // an unknown owner, in that order; one reason is reported.
  std::string why = owner_refusal(db, d);
  if (!why.empty()) {
    // the owner's refusal stands
  } else if (d.kind < kDefaultUser || d.kind > kDefaultValue) {
    // The kind is tested as a range, so kDefaultUser and kDefaultValue must stay the lowest and
    // highest of the kinds.
    why = "unknown kind " + std::to_string(d.kind);
  } else if (d.kind == kDefaultCounter && !is_counter(db, d.counter_id)) {
    why = "no counter " + std::to_string(d.counter_id);
  } else if (!owner) {
    why = "unknown owner " + d.owner;
  }
  const auto id = why.empty() ? next_object_id(db, OK_DEFAULT) : std::nullopt;
  // The id is missing either because a check refused or because next_object_id gave none; an empty
  // why tells the second case. Past this point the owner is known to be set, so reading it below
  // is valid.
  if (!id) {
    catalog_failure(error, "default " + d.name + ": " + (why.empty() ? "no free default id" : why));
    return std::nullopt;
  }
  // Goes first so that a name its owner already uses is refused before catalog_defaults is
  // touched.
  if (!add_object(db, OK_DEFAULT, *id, *owner, d.name, error)) return std::nullopt;
  auto s = db->prepare(
      "INSERT INTO catalog_defaults(id, owner_kind, owner_id, column_number, kind, counter_id, value,"
      " value_null, text) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{d.domain_id ? OK_DOMAIN : OK_TABLE});
  // Stores the target in the form has_default looks for: domain 7 gives owner_id 7 with column 0,
  // and column 2 of table 4 gives owner_id 4 with column 2.
  s->bind(3, std::int64_t{d.domain_id ? d.domain_id : d.table_id})
      .bind(4, std::int64_t{d.domain_id ? 0 : d.column})
      .bind(5, std::int64_t{d.kind})
      .bind(8, std::int64_t{d.value_null})
      .bind(9, d.text);
  // The counter and the value are bound only for their own kinds. read_default accepts a null
  // counter_id and reports it as 0.
  if (d.kind == kDefaultCounter) s->bind(6, std::int64_t{d.counter_id});
  if (d.kind == kDefaultValue) s->bind_blob(7, d.value);
  if (!step_done(db, *s, error)) return std::nullopt;
  return id;
}

// Collects the effective default per column number in two passes: the table's own rows first, then
// domains for the columns still without one. Columns with no default at all are absent from the
// map.
std::map<std::uint16_t, ColumnDefault> column_defaults(store::Connection* db, std::uint32_t table_id) {
  std::map<std::uint16_t, ColumnDefault> out;
  // column_number comes last to keep the first four positions as read_default expects them.
  auto own = db->prepare(
      "SELECT kind, counter_id, value, value_null, column_number FROM catalog_defaults"
      " WHERE owner_kind = ?1 AND owner_id = ?2");
  own->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{table_id});
  while (own->step() == store::Step::row) out[static_cast<std::uint16_t>(own->number(4))] = read_default(*own);
  const auto table = read_table(db, table_id);
  if (!table) return out;
  // Else the nearest default of its domain and those the domain is built on.
  for (const TableColumn& column : table->columns) {
    // A default already in the map was set on the column itself and must not be replaced by one
    // from its domain.
    if (!column.domain || out.contains(column.number)) continue;
    for (std::uint32_t domain_id : domain_lineage(db, column.domain)) {
      auto domain = db->prepare(
          "SELECT kind, counter_id, value, value_null FROM catalog_defaults"
          " WHERE owner_kind = ?1 AND owner_id = ?2");
      domain->bind(1, std::int64_t{OK_DOMAIN}).bind(2, std::int64_t{domain_id});
      // A domain without a default passes the search on to the next in the lineage. For a column
      // on domain 9 built on domain 5, the default of 5 is used only when 9 has none.
      if (domain->step() != store::Step::row) continue;
      out[column.number] = read_default(*domain);
      // Without this stop, a domain further along the lineage would overwrite the nearer default.
      break;
    }
  }
  return out;
}

bool drop_default(store::Connection* db, std::uint32_t id, std::string* error) {
  // Removes the detail row, then lets remove_object take the grants, remarks and object row under
  // the same id. If the first delete fails, the object stays registered.
  auto s = db->prepare("DELETE FROM catalog_defaults WHERE id = ?1");
  if (!step_done(db, s->bind(1, std::int64_t{id}), error)) return false;
  return remove_object(db, brenvox::wire::make_object_key(OK_DEFAULT, id), error);
}

}  // namespace dataserver::catalog
