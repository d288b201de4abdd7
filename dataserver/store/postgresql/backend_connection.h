// The backend interface over the PostgreSQL layer: a connection to the
// schema of one DAL database that behaves as the dataserver expects of any
// backend. A failed statement inside a transaction fails alone (the layer
// runs each under a savepoint there), the id of an inserted row comes from
// the INSERT's RETURNING of the row identifier, and the catalog's data
// version is shared by the process's connections and moved by the notices
// that catalog changes send (catalog_versions.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dataserver/store/backend.h"
#include "engine/wire/session_formats.h"

namespace dataserver::postgresql {

// The schema of an existing DAL database (a valid name) on a new
// connection; null with a message that never repeats the conninfo.
std::unique_ptr<store::Connection> open_database(const std::string& conninfo, const std::string& database,
                                                 std::string* error);
// The server catalog's schema, whose "$" no DAL database name can hold.
inline constexpr const char* kServerCatalogSchema = "dal$server";
// A connection inside a new transaction that has made the server catalog's
// schema and chosen it; null with a message when the database holds one
// already. The caller fills it and commits.
std::unique_ptr<store::Connection> create_server_catalog(const std::string& conninfo, std::string* error);
// A connection on the server catalog's schema.
std::unique_ptr<store::Connection> open_server_catalog(const std::string& conninfo, std::string* error);

// The channel a DAL database's catalog changes are announced on, and the
// SQL that makes a table of the database's schema announce every change
// (the function is made once per schema, then a trigger per table).
std::string catalog_channel(std::string_view database);
std::string catalog_notice_function_sql();
std::string catalog_notice_trigger_sql(std::string_view quoted_table);

// A text read as a number of the DAL integer, BOOLEAN or FLOAT type by
// DAL's rule, through the functions every database connection defines
// for its session; empty for another type.
std::string text_number_sql(const std::string& sql, std::uint16_t type);
// A conversion that follows the session's formats or time zone as SQL over
// the session's functions (float_text: the FLOAT's text, for a CHAR);
// nullopt where a format character or the zone cannot be written.
std::optional<std::string> session_conversion_sql(const std::string& sql, std::uint32_t from, std::uint32_t to,
                                                  const brenvox::wire::SessionFormats& formats,
                                                  const std::string& float_text);

}  // namespace dataserver::postgresql
