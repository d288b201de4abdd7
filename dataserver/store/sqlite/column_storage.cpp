// Backend types of DAL columns.
#include "dataserver/store/sqlite/column_storage.h"

namespace dataserver {

using namespace brenvox;

// Maps column types to the SQLite types that hold them and gives the factor for scaled decimals.
bool is_scaled_decimal(TypeWord type) {
  const unsigned code = type_storage(type);
  return code == SC_DECIMAL || code == SC_MONEY;
}

std::int64_t power_of_ten(unsigned scale) {
  std::int64_t p = 1;
  // A scale of 2 gives 100. The loop stops at 18 digits, since 10^18 still fits in 64 signed bits
  // and 10^19 does not.
  for (unsigned i = 0; i < scale && i < kMaxStoredDecimalDigits; ++i) p *= 10;
  return p;
}

std::optional<std::string> backend_column_type(TypeWord type) {
  switch (type_storage(type)) {
    case SC_BOOLEAN:
    case SC_SIGNED:
    case SC_UNSIGNED:
      return "INTEGER";
    case SC_FLOAT:
      return "REAL";
    case SC_CHAR:
    case SC_VARCHAR:
    case SC_CSTRING:
    case SC_OBJNAME:
    case SC_DATE:
    case SC_TIME:
    case SC_TIMESTAMP:
      return "TEXT";
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN:
      return "BLOB";
    case SC_LONGCHAR:
      return "TEXT";
    // A length of 9 bytes gives 17 digits and is kept; 10 bytes give 19, over the limit of 18, and
    // yield nullopt.
    case SC_DECIMAL:
    case SC_MONEY:
      // Two digits per byte, less the sign digit.
      if (type_length(type) * 2 - 1 > kMaxStoredDecimalDigits) return std::nullopt;
      return "INTEGER";
    default:
      return std::nullopt;
  }
}

}  // namespace dataserver
