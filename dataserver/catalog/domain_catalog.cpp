// Domains in catalog_domains and catalog_domain_components.
#include "dataserver/catalog/domain_catalog.h"

#include <algorithm>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

using namespace brenvox::wire;

// Stores, reads and removes domains, each made up of an object entry, a row in catalog_domains and
// one component row per position. Creation writes them in that order, and removal takes the object
// entry out last. Both make several writes and begin no transaction of their own, so the caller
// must hold one if a failure midway is to leave nothing behind. The lineage walk reads components
// one domain at a time to follow a simple domain down to its base.
bool domain_fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::optional<std::uint32_t> create_domain(store::Connection* db, const DomainDefinition& d, std::string* error) {
  const auto id = next_object_id(db, OK_DOMAIN);
  if (!id) return domain_fail(error, "no free domain id"), std::nullopt;
  // Checked before the first write. The comma sets the message, discards the false and returns
  // nullopt.
  if (d.components.empty()) return domain_fail(error, "a domain without components"), std::nullopt;
  if (!add_object(db, OK_DOMAIN, *id, d.owner, d.name, error)) return std::nullopt;
  // NULLIF stores a collation of 0 as NULL, the form in which read_domains expects "none".
  auto s = db->prepare(
      "INSERT INTO catalog_domains(id, is_primary, orderable, calculable, collation_id) "
      "VALUES(?1, ?2, ?3, ?4, NULLIF(?5, 0))");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{d.is_primary}).bind(3, std::int64_t{d.orderable});
  s->bind(4, std::int64_t{d.calculable}).bind(5, std::int64_t{d.collation});
  if (!step_done(db, *s, error)) return std::nullopt;
  // Positions count from 0 and are what later reads sort by, so the order of d.components is kept.
  for (std::size_t i = 0; i < d.components.size(); ++i) {
    const DomainComponent& c = d.components[i];
    auto p = db->prepare(
        "INSERT INTO catalog_domain_components(domain_id, position, type_word, component_domain_id, "
        "nulls_ok) VALUES(?1, ?2, ?3, NULLIF(?4, 0), ?5)");
    p->bind(1, std::int64_t{*id}).bind(2, static_cast<std::int64_t>(i)).bind(3, std::int64_t{c.type});
    p->bind(4, std::int64_t{c.domain}).bind(5, std::int64_t{c.nulls_ok});
    if (!step_done(db, *p, error)) return std::nullopt;
  }
  return id;
}

std::vector<DomainComponent> domain_components(store::Connection* db, std::uint32_t id) {
  std::vector<DomainComponent> out;
  // COALESCE undoes the NULLIF of create_domain: no component domain is 0 again. An unknown id
  // gives an empty list.
  auto s = db->prepare(
      "SELECT type_word, COALESCE(component_domain_id, 0), nulls_ok FROM catalog_domain_components "
      "WHERE domain_id = ?1 ORDER BY position");
  s->bind(1, std::int64_t{id});
  while (s->step() == store::Step::row)
    out.push_back(
        {static_cast<brenvox::TypeWord>(s->number(0)), static_cast<std::uint32_t>(s->number(1)), s->number(2) != 0});
  return out;
}

// The nearest domain comes first: if 9 is built on 5 and 5 on 2, the result is {9, 5, 2}. Id 0
// gives an empty list.
std::vector<std::uint32_t> domain_lineage(store::Connection* db, std::uint32_t id) {
  std::vector<std::uint32_t> lineage;
  // A domain is built only on one made before it, so the walk ends; the
  // check keeps a damaged catalog from looping.
  while (id != 0 && std::find(lineage.begin(), lineage.end(), id) == lineage.end()) {
    lineage.push_back(id);
    const std::vector<DomainComponent> components = domain_components(db, id);
    // Only a domain with a single component has one parent to follow; one with several is itself
    // listed and ends the walk.
    id = components.size() == 1 ? components[0].domain : 0;
  }
  return lineage;
}

bool domain_in_use(store::Connection* db, std::uint32_t id) {
  // One row from any of the three tables settles it. Defaults and rules do not count as use, since
  // drop_domain removes them with the domain.
  auto used = db->prepare(
      "SELECT 1 FROM catalog_columns WHERE domain_id = ?1 UNION ALL "
      "SELECT 1 FROM catalog_domain_components WHERE component_domain_id = ?1 UNION ALL "
      "SELECT 1 FROM catalog_indexes WHERE domain_id = ?1");
  return used->bind(1, std::int64_t{id}).step() == store::Step::row;
}

bool drop_domain(store::Connection* db, std::uint32_t id, std::string* error) {
  if (domain_in_use(db, id)) return domain_fail(error, "the domain is in use");
  std::vector<ObjectKey> linked;
  {
    // The ids must be collected before the deletes below, because these rows are what ties the
    // defaults and rules to the domain.
    auto s = db->prepare(
        "SELECT CAST(?2 AS INTEGER), id FROM catalog_defaults WHERE owner_kind = ?3 AND owner_id = ?1 UNION ALL "
        "SELECT CAST(?4 AS INTEGER), id FROM catalog_rules WHERE owner_kind = ?3 AND owner_id = ?1");
    s->bind(1, std::int64_t{id}).bind(2, std::int64_t{OK_DEFAULT}).bind(3, std::int64_t{OK_DOMAIN});
    s->bind(4, std::int64_t{OK_RULE});
    while (s->step() == store::Step::row)
      linked.push_back(
          make_object_key(static_cast<std::uint32_t>(s->number(0)), static_cast<std::uint32_t>(s->number(1))));
  }
  for (ObjectKey key : linked)
    if (!remove_object(db, key, error)) return false;
  // Each removal binds only the parameters its text has (?1 the domain's
  // id, ?2 the domain kind): a backend refuses a value for a parameter the
  // text lacks.
  struct Removal {
    const char* sql;
    bool by_owner_kind;
  };
  // The first two texts also test the owner's kind because ids count within a kind: without it,
  // dropping domain 3 would delete the default of a column in table 3.
  static constexpr Removal kRemovals[] = {
      {"DELETE FROM catalog_defaults WHERE owner_kind = ?2 AND owner_id = ?1", true},
      {"DELETE FROM catalog_rules WHERE owner_kind = ?2 AND owner_id = ?1", true},
      {"DELETE FROM catalog_domain_components WHERE domain_id = ?1", false},
      {"DELETE FROM catalog_domains WHERE id = ?1", false},
  };
  for (const Removal& removal : kRemovals) {
    auto s = db->prepare(removal.sql);
    s->bind(1, std::int64_t{id});
    if (removal.by_owner_kind) s->bind(2, std::int64_t{OK_DOMAIN});
    if (!step_done(db, *s, error)) return false;
  }
  return remove_object(db, make_object_key(OK_DOMAIN, id), error);
}

}  // namespace dataserver::catalog
