#include "dataserver/query/unicode_conversions.h"

#include <string>

#include "dataserver/store/value_functions.h"
#include "engine/base/error_codes.h"

namespace dataserver::query {

using namespace brenvox;

std::optional<SqlValue> unicode_converted(const SqlDialect& d, const SqlValue& v, TypeWord to) {
  const unsigned from = type_storage(v.type);
  if (from != SC_UNICODE && type_storage(to) != SC_UNICODE) return std::nullopt;
  const unsigned code = type_storage(to);
  // Nothing is cut to the target's size: a value too long for it is
  // refused when its row is written, as a longer text is, rather than
  // shortened without the client's warning.
  if (from == code) return SqlValue{v.sql, to};
  if (from == SC_UNICODE) {
    switch (code) {
      case SC_CHAR:
      case SC_VARCHAR: return SqlValue{d.unicode_conversion(store::kUnicodeTextFunction, v.sql), to};
      case SC_BINARY:
      case SC_VARBINARY: return SqlValue{d.unicode_conversion(store::kWholeUnitsFunction, v.sql), to};
      default: break;
    }
  } else {
    switch (from) {
      case SC_CHAR:
        // A CHAR's padding widens to blanks too; the store keeps it without.
        return SqlValue{d.unicode_conversion(store::kTextUnicodeFunction, d.padded(v.sql, type_length(v.type))), to};
      case SC_VARCHAR: return SqlValue{d.unicode_conversion(store::kTextUnicodeFunction, v.sql), to};
      case SC_BINARY:
      case SC_VARBINARY: return SqlValue{d.unicode_conversion(store::kWholeUnitsFunction, v.sql), to};
      default: break;
    }
  }
  const std::string what = "a conversion from type " + std::to_string(v.type) + " to type " + std::to_string(to);
  // Long values convert by their own rules, which have no UNICODE either.
  if (from == SC_LONGCHAR || from == SC_LONGBIN || code == SC_LONGCHAR || code == SC_LONGBIN)
    throw Refused{err::kNotImplemented, what};
  throw Refused{err::kIllegalConversion, what};
}

}  // namespace dataserver::query
