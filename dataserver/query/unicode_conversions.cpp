#include "dataserver/query/unicode_conversions.h"

#include <string>

#include "dataserver/store/value_functions.h"
#include "engine/base/error_codes.h"

namespace dataserver::query {
namespace {

using namespace brenvox;

// A converted text or binary cut to what its target holds; the store
// warns (12106) when it cuts anything, as the client's conversion does.
std::string cut(const SqlDialect& d, const char* function, const std::string& sql, std::uint32_t keep) {
  return d.unicode_conversion(function, sql + ", " + std::to_string(keep));
}

// The characters, or the bytes of whole units, a sized target holds; 0
// for an unsized one, which takes the whole value.
std::uint32_t target_room(TypeWord to) {
  const std::uint32_t length = type_length(to);
  switch (type_storage(to)) {
    case SC_CHAR: return length;
    case SC_VARCHAR: return length > 2 ? length - 2 : 0;
    case SC_BINARY: return length / 2 * 2;
    case SC_VARBINARY: return length > 2 ? (length - 2) / 2 * 2 : 0;
    case SC_UNICODE: return length > 2 ? length / 2 * 2 - 2 : 0;
    default: return 0;
  }
}

SqlValue cut_to(const SqlDialect& d, std::string sql, bool text, TypeWord to) {
  const std::uint32_t room = target_room(to);
  if (type_length(to) == 0) return {std::move(sql), to};
  return {cut(d, text ? store::kCutTextFunction : store::kCutBytesFunction, sql, room), to};
}

}  // namespace

std::optional<SqlValue> unicode_converted(const SqlDialect& d, const SqlValue& v, TypeWord to) {
  unsigned from = type_storage(v.type);
  const unsigned code = type_storage(to);
  if (from != SC_UNICODE && code != SC_UNICODE) return std::nullopt;
  const std::string what = "a conversion from type " + std::to_string(v.type) + " to type " + std::to_string(to);
  if (from == code) {
    // The client converts no UNICODE value into a shorter one; a longer
    // one holds it whole.
    if (type_length(to) != 0 && type_length(to) < type_length(v.type)) throw Refused{err::kIllegalConversion, what};
    return SqlValue{v.sql, to};
  }
  if (from == SC_UNICODE) {
    switch (code) {
      case SC_CHAR:
      case SC_VARCHAR: return cut_to(d, d.unicode_conversion(store::kUnicodeTextFunction, v.sql), true, to);
      case SC_BINARY:
      case SC_VARBINARY: return cut_to(d, d.unicode_conversion(store::kWholeUnitsFunction, v.sql), false, to);
      // A long target takes the whole text or units a short one would.
      case SC_LONGCHAR: return SqlValue{d.unicode_conversion(store::kUnicodeTextFunction, v.sql), to};
      case SC_LONGBIN: return SqlValue{d.unicode_conversion(store::kWholeUnitsFunction, v.sql), to};
      default: break;
    }
    throw Refused{err::kIllegalConversion, what};
  }
  std::string sql = v.sql;
  // A long value is read as a short one first: a LONGCHAR's first 65535
  // characters, a LONGBIN refused when it is longer.
  if (from == SC_LONGCHAR) {
    sql = "substr(" + sql + ", 1, " + std::to_string(store::kLongestShortValue) + ")";
    from = SC_VARCHAR;
  } else if (from == SC_LONGBIN) {
    sql = d.unicode_conversion(store::kShortBinaryFunction, sql);
    from = SC_VARBINARY;
  }
  switch (from) {
    case SC_CHAR:
      // A CHAR's padding widens to blanks too; the store keeps it without.
      return cut_to(d, d.unicode_conversion(store::kTextUnicodeFunction, d.padded(sql, type_length(v.type))), false, to);
    case SC_VARCHAR: return cut_to(d, d.unicode_conversion(store::kTextUnicodeFunction, sql), false, to);
    case SC_BINARY:
    case SC_VARBINARY: return cut_to(d, d.unicode_conversion(store::kWholeUnitsFunction, sql), false, to);
    default: break;
  }
  throw Refused{err::kIllegalConversion, what};
}

}  // namespace dataserver::query
