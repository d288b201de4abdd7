// A test catalog's rights: every column may be read, updated and inserted,
// so that the tests see the compilers and not the privilege checks.
#pragma once

#include "engine/sql/query_catalog.h"

namespace brenvox::sql {

class PermissiveCatalog : public QueryCatalog {
 public:
  bool may_read_column(const CatalogTable&, std::uint16_t) override { return true; }
  bool may_update_column(const CatalogTable&, std::uint16_t) override { return true; }
  bool may_insert_column(const CatalogTable&, std::uint16_t, bool) override { return true; }
};

}  // namespace brenvox::sql
