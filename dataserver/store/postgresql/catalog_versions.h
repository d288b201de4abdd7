// The catalog version that the connections of one process share per DAL
// database. A connection that commits a catalog change receives its own
// notice with the commit's answer and bumps the shared version before the
// server answers its client, so every other session of this process sees
// the change at its next request, as exactly as SQLite's data version.
// Notices from other processes reach a connection asynchronously: a second
// dataserver on the same database sees a committed change at its first
// request after the notice has arrived (normally within milliseconds); a
// request it runs before then still uses the definitions and rights it had
// read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dataserver::postgresql {

using CatalogVersion = std::atomic<std::int64_t>;

// The one version of a database (the conninfo and schema that reach it)
// for every connection of the process that holds it.
std::shared_ptr<CatalogVersion> shared_catalog_version(const std::string& conninfo, std::string_view schema);

}  // namespace dataserver::postgresql
