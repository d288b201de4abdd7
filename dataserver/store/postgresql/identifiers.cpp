// Checked, lower-cased, quoted identifiers.
#include "dataserver/store/postgresql/identifiers.h"

#include <cctype>

#include "dataserver/store/database_names.h"
#include "dataserver/store/sql_quoting.h"

namespace dataserver::postgresql {

std::optional<std::string> quoted_identifier(std::string_view name) {
  // The "$" in this name fails the database-name rule, so it is let through before the check, and
  // only in this exact spelling: "DAL$ROWID" goes on and gets nullopt.
  if (name == kRowIdentifierColumn) return sql_identifier(name);
  std::string lower(name);
  if (!valid_database_name(lower)) return std::nullopt;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return sql_identifier(lower);
}

}  // namespace dataserver::postgresql
