// Tables whose rows each belong to the user one of their columns names.
// A user who holds less than every right on such a table (neither an
// administrator nor its owner) changes and deletes only the rows its own
// name is in, and never that column. The column's name is kept in the
// database's catalog settings; a table whose column has gone or been
// renamed keeps the rule and lets such a user change no row.
#pragma once

#include <cstdint>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

// Makes the named column of the table (a table of that name, of any owner)
// the one that names each row's user, inside the caller's transaction.
bool set_row_owner_column(store::Connection* db, const std::string& table, const std::string& column,
                          std::string* error);
// The column's name in *column, empty for a table whose rows belong to no
// one; false with a message when the catalog cannot be read.
bool read_row_owner_column(store::Connection* db, std::uint32_t table_id, std::string* column, std::string* error);
// Takes the rule away with its table.
bool forget_row_owner_column(store::Connection* db, std::uint32_t table_id, std::string* error);

}  // namespace dataserver::catalog
