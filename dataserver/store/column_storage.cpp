// Which DAL types the backends keep.
#include "dataserver/store/column_storage.h"

#include <string>
#include <string_view>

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

// A type without a case of its own comes out as its raw type word in decimal, so a refusal can
// still tell it apart.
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

// With the limit at 18, a stored length of 9 bytes gives 17 digits and is not long, while 10 bytes
// give 19 and are.
bool is_long_decimal(TypeWord type) {
  // Two digits per byte, less the sign digit.
  return is_exact_decimal(type) && type_length(type) * 2 - 1 > kScaledDecimalDigits;
}

bool compared_without_trailing_blanks(TypeWord type) { return type_storage(type) == SC_VARCHAR; }

namespace {

// Whether the text is one rtrim() call as a whole, so that trimming it
// again would only hide it from an index on the trimmed value.
bool trimmed_already(const std::string& sql) {
  constexpr std::string_view head = "rtrim(";
  if (sql.size() <= head.size() || sql.compare(0, head.size(), head) != 0 || sql.back() != ')') return false;
  int depth = 0;
  char quote = 0;
  // Starts on the "(" that ends the head, so depth is 1 before the argument is read.
  for (std::size_t i = head.size() - 1; i < sql.size(); ++i) {
    const char c = sql[i];
    // Parentheses inside quotes don't count. A doubled quote closes and reopens at once, which
    // leaves the state right.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return i + 1 == sql.size();
  }
  return false;
}

}  // namespace

// Applying this twice gives the same text as once, since its own result counts as already trimmed.
std::string compared_value(const std::string& sql, TypeWord type) {
  if (!compared_without_trailing_blanks(type) || trimmed_already(sql)) return sql;
  return "rtrim(" + sql + ")";
}

std::int64_t power_of_ten(unsigned scale) {
  std::int64_t p = 1;
  // The second bound stops at 10^18, because 10^19 would overflow a signed 64-bit integer; a
  // larger scale also yields 10^18.
  for (unsigned i = 0; i < scale && i < kScaledDecimalDigits; ++i) p *= 10;
  return p;
}

}  // namespace dataserver
