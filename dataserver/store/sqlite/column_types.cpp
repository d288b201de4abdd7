// SQLite's declared types of DAL columns.
#include "dataserver/store/sqlite/column_types.h"

#include "dataserver/store/column_storage.h"

namespace dataserver::sqlite {

using namespace brenvox;

std::optional<std::string> declared_type(TypeWord type) {
  if (!is_stored_type(type)) return std::nullopt;
  if (is_long_decimal(type)) return "BLOB";  // the sortable key of its count
  switch (type_storage(type)) {
    case SC_BOOLEAN:
    case SC_SIGNED:
    case SC_UNSIGNED:
    case SC_DECIMAL:  // a count of its last digit
    case SC_MONEY:
      return "INTEGER";
    case SC_FLOAT:
      return "REAL";
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN:
    case SC_UNICODE:  // its units, high byte first
      return "BLOB";
    default:
      return "TEXT";  // texts, and dates and times as ISO text
  }
}

}  // namespace dataserver::sqlite
