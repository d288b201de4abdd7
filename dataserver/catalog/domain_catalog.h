// Domains of a DAL database: their catalog rows (a domain lives only in
// the catalog; columns based on one take its type in the backend), and
// the type a simple domain gives the columns based on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog {

struct DomainComponent {
  brenvox::TypeWord type = 0;  // of a domain-based component, its domain's
  std::uint32_t domain = 0;    // the component's own domain, 0 when typed
  bool nulls_ok = true;
};

struct DomainDefinition {
  std::string name;
  std::int64_t owner = 0;
  bool is_primary = false;
  bool orderable = true;
  bool calculable = false;
  std::uint32_t collation = 0;  // a collating-sequence variable's id, 0 for none
  std::vector<DomainComponent> components;
};

// Creates the domain inside the caller's transaction: its id, or nullopt
// with a message.
std::optional<std::uint32_t> create_domain(store::Connection* db, const DomainDefinition& domain, std::string* error);
// The components of a domain, in order; empty when there is no such domain.
std::vector<DomainComponent> domain_components(store::Connection* db, std::uint32_t id);
// The domain and the domains it is built on, nearest first: a simple
// domain whose one component is based on another domain takes that
// domain's default and rule.
std::vector<std::uint32_t> domain_lineage(store::Connection* db, std::uint32_t id);
// Whether a column, another domain or an index uses the domain.
bool domain_in_use(store::Connection* db, std::uint32_t id);
// Drops a domain no column, domain or index uses, with its default and rule.
bool drop_domain(store::Connection* db, std::uint32_t id, std::string* error);

}  // namespace dataserver::catalog
