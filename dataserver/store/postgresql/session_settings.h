// The session's formats for SQL PostgreSQL keeps (a view, a rule's
// trigger): the dataserver sets them as the connection's own settings
// before a statement runs, and functions made in the database's schema
// read them there, so that the kept SQL converts as whichever session
// runs it.
#pragma once

#include <optional>
#include <string>

#include "engine/wire/session_formats.h"

namespace dataserver::postgresql {

class Connection;

// Makes the reading functions in the current schema when it lacks them.
bool make_session_functions(Connection& pg);
// The statement that sets the formats as the connection's settings.
std::string session_settings_sql(const brenvox::wire::SessionFormats& f);
// A conversion that follows the running session's formats, as kept SQL
// (float_text: the FLOAT's text, for a CHAR); nullopt for another.
std::optional<std::string> kept_session_conversion_sql(const std::string& sql, std::uint32_t from, std::uint32_t to,
                                                       const std::string& float_text);

}  // namespace dataserver::postgresql
