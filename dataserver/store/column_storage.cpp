// Which DAL types the backends keep.
#include "dataserver/store/column_storage.h"

namespace dataserver {

using namespace brenvox;

bool is_stored_type(TypeWord type) {
  switch (type_storage(type)) {
    case SC_BOOLEAN:
    case SC_SIGNED:
    case SC_UNSIGNED:
    case SC_FLOAT:
    case SC_CHAR:
    case SC_VARCHAR:
    case SC_CSTRING:
    case SC_OBJNAME:
    case SC_DATE:
    case SC_TIME:
    case SC_TIMESTAMP:
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN:
    case SC_LONGCHAR:
    case SC_UNICODE:
      return true;
    case SC_DECIMAL:
    case SC_MONEY:
      return type_length(type) != 0;
    default:
      return false;
  }
}

std::string declared_type_text(TypeWord type) {
  const std::string size = std::to_string(type_logical_length(type));
  switch (type_storage(type)) {
    case SC_UNICODE: return "UNICODE(" + size + ")";
    case SC_DECIMAL: return "DECIMAL(" + size + "," + std::to_string(type_scale(type)) + ")";
    case SC_MONEY: return "MONEY(" + size + "," + std::to_string(type_scale(type)) + ")";
    case SC_CURSOR: return "CURSOR";
    case SC_GENERIC: return "GENERIC";
    default: return "type " + std::to_string(type);
  }
}

bool is_exact_decimal(TypeWord type) {
  const unsigned code = type_storage(type);
  return code == SC_DECIMAL || code == SC_MONEY;
}

bool is_long_decimal(TypeWord type) {
  // Two digits per byte, less the sign digit.
  return is_exact_decimal(type) && type_length(type) * 2 - 1 > kScaledDecimalDigits;
}

bool compared_without_trailing_blanks(TypeWord type) { return type_storage(type) == SC_VARCHAR; }

std::string compared_value(const std::string& sql, TypeWord type) {
  return compared_without_trailing_blanks(type) ? "rtrim(" + sql + ")" : sql;
}

std::int64_t power_of_ten(unsigned scale) {
  std::int64_t p = 1;
  for (unsigned i = 0; i < scale && i < kScaledDecimalDigits; ++i) p *= 10;
  return p;
}

}  // namespace dataserver
