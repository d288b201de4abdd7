// Views of a DAL database: the catalog keeps each view's stored query (as
// the client packed it) and its source text, and its columns as a table's;
// the backend holds the same query as a view of the view's name, so a
// SELECT reads a view as it reads a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"

namespace dataserver::catalog {

struct ViewDefinition {
  std::string name;
  std::string owner;                  // a user of the database; empty for its first administrator
  std::vector<TableColumn> columns;   // numbered from 1
  std::vector<std::uint32_t> sources; // one source word per column
  std::string select_sql;             // the backend query, with no parameters
  std::vector<std::uint8_t> query;    // the packed query
  std::string text;                   // the CREATE VIEW statement
  bool check_option = false;
  std::uint16_t result_field = 0;
};

// Creates the view inside the caller's transaction and returns its id;
// nullopt with a message for a bad name, an unknown owner or a query the
// backend refuses.
std::optional<std::uint32_t> create_view(store::Connection* db, const ViewDefinition& view, std::string* error);

// Drops the view: its backend view and its catalog rows, grants and remarks.
bool drop_view(store::Connection* db, std::uint32_t id, std::string* error);

}  // namespace dataserver::catalog
