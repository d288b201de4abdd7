// Names of schemas, tables and columns written into SQL text: only names
// that pass the database-name rule (letters, digits and "_"), in lower
// case as the backend keeps DAL names, and quoted; and the row identifier
// column every DAL table has, whose "$" no DAL name can hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dataserver::postgresql {

inline constexpr std::string_view kRowIdentifierColumn = "dal$rowid";

// The quoted identifier, or nullopt for a name that is not valid.
std::optional<std::string> quoted_identifier(std::string_view name);

}  // namespace dataserver::postgresql
