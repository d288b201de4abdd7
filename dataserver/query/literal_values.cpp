// Stored DAL values into backend values.
#include "dataserver/query/literal_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dataserver/query/translation_parts.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/store/long_decimal.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/iso_datetime.h"
#include "engine/datetime/storage.h"
#include "engine/values/bcd.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::query {
namespace {

using namespace brenvox;

// Copying with memcpy lets p stand at any address, such as the text two bytes into a VARCHAR,
// where reading through a cast pointer would need alignment. The bytes are taken in the machine's
// own order and no bound is checked here, so the caller must already know that sizeof(T) bytes are
// there.
template <typename T>
T load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

BoundValue integer(std::int64_t v) { return {BoundValue::Kind::integer, v, 0, {}}; }
BoundValue text(std::string v) { return {BoundValue::Kind::text, 0, 0, std::move(v)}; }
// Returns true so that a case can test, store and report success in one expression: in "length ==
// 1 && put(...)" a failed test leaves out untouched.
bool put(BoundValue& out, BoundValue v) {
  out = std::move(v);
  return true;
}

}  // namespace

// The length comes from the type word, not from data, which may be longer; the excess is ignored.
// Every false return comes before out is written, so a caller's earlier value survives a failure.
bool read_backend_value(TypeWord type, std::span<const std::uint8_t> data, BoundValue& out) {
  const std::uint32_t length = type_length(type);
  // The reads below rely on this check: each stays within the first length bytes.
  if (data.size() < length) return false;
  const std::uint8_t* p = data.data();
  switch (type_storage(type)) {
    case SC_BOOLEAN:
      // Any nonzero byte becomes 1, so two true values stored differently compare equal.
      return length == 1 && put(out, integer(p[0] != 0));
    case SC_SIGNED:
      switch (length) {
        case 1: return put(out, integer(static_cast<std::int8_t>(p[0])));
        case 2: return put(out, integer(load<std::int16_t>(p)));
        case 4: return put(out, integer(load<std::int32_t>(p)));
        case 8: return put(out, integer(load<std::int64_t>(p)));
        default: return false;
      }
    // Four bytes is the widest unsigned form taken: 4294967295 still fits the signed 64-bit
    // integer that carries it.
    case SC_UNSIGNED:
      switch (length) {
        case 1: return put(out, integer(p[0]));
        case 2: return put(out, integer(load<std::uint16_t>(p)));
        case 4: return put(out, integer(load<std::uint32_t>(p)));
        default: return false;
      }
    case SC_FLOAT:
      // A 4-byte float widens to a double exactly, so no rounding is added here.
      if (length == 4) return put(out, BoundValue{BoundValue::Kind::real, 0, load<float>(p), {}});
      if (length == 8) return put(out, BoundValue{BoundValue::Kind::real, 0, load<double>(p), {}});
      return false;
    case SC_DECIMAL:
    case SC_MONEY: {
      // Both conversions below run only on bytes that passed this check.
      if (!is_stored_type(type) || !decimal_check_binary(length, p)) return false;
      if (is_long_decimal(type)) {
        const auto count = count_of_packed(length, p);
        return count && put(out, BoundValue{BoundValue::Kind::blob, 0, 0, decimal_key(*count)});
      }
      // The scale is not kept in the value: 12.50 at scale 2 is just 1250, and to_dialect_form
      // needs the same type again to place the point.
      return put(out, integer(static_cast<std::int64_t>(bcd_to_wide(length, p))));
    }
    case SC_CHAR: {
      // The store keeps CHAR without its padding.
      std::size_t n = length;
      while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
      // Blanks and zero bytes are trimmed in any mixture, so a CHAR of blanks alone gives an empty
      // text, not a null.
      return put(out, text(cp1252_to_utf8(std::string_view(reinterpret_cast<const char*>(p), n))));
    }
    case SC_VARCHAR: {
      if (length < 2) return false;
      const std::uint16_t n = load<std::uint16_t>(p);
      // The length was found to be at least 2, so the subtraction cannot wrap.
      if (n > length - 2) return false;
      // DAL keeps a VARCHAR's trailing blanks as zero bytes; the backend
      // gets the blanks they stand for, so that both stores hold the same
      // text and one that refuses zero bytes can hold it at all.
      const std::string_view bytes(reinterpret_cast<const char*>(p + 2), n);
      // With a count of 5 and the bytes a, b, 0, 0, 0, kept falls to 2 and three blanks are
      // appended below. A zero byte before the last nonzero one is not replaced.
      std::size_t kept = n;
      while (kept > 0 && bytes[kept - 1] == '\0') --kept;
      std::string t = cp1252_to_utf8(bytes.substr(0, kept));
      t.append(n - kept, ' ');
      return put(out, text(std::move(t)));
    }
    case SC_CSTRING:
    case SC_OBJNAME:
      // strnlen stops at length, so a value that fills its field without a terminator is not read
      // past its end.
      return put(out, text(cp1252_to_utf8(std::string_view(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), length)))));
    case SC_DATE:
      return length == kDateBytes && put(out, text(iso_date(date_from_bytes(p))));
    case SC_TIME:
      return length == kTimeBytes && put(out, text(iso_time(time_from_bytes(p))));
    case SC_TIMESTAMP:
      return length == kTimestampBytes && put(out, text(iso_timestamp(timestamp_from_bytes(p))));
    case SC_BINARY:
      // Trailing zero bytes are data here and stay, unlike in CHAR.
      return put(out, BoundValue{BoundValue::Kind::blob, 0, 0, std::string(reinterpret_cast<const char*>(p), length)});
    case SC_VARBINARY: {
      // Its counted bytes only: what follows the count is no part of it.
      if (length < 2) return false;
      const std::uint16_t n = load<std::uint16_t>(p);
      if (n > length - 2) return false;
      return put(out, BoundValue{BoundValue::Kind::blob, 0, 0, std::string(reinterpret_cast<const char*>(p + 2), n)});
    }
    case SC_UNICODE: {
      // The units up to the first zero one, each high byte first.
      std::string units;
      // Testing at + 1 keeps a last odd byte from being read as half a unit.
      for (std::size_t at = 0; at + 1 < length; at += 2) {
        const std::uint16_t unit = load<std::uint16_t>(p + at);
        if (unit == 0) break;
        // Shifting the loaded unit puts the high byte first on any machine: 0x0041 becomes the
        // bytes 00 41. Comparing such blobs byte by byte therefore orders them by unit value.
        units += static_cast<char>(unit >> 8);
        units += static_cast<char>(unit & 0xFF);
      }
      return put(out, BoundValue{BoundValue::Kind::blob, 0, 0, std::move(units)});
    }
    case SC_LONGBIN:
    case SC_LONGCHAR: {
      // Only a value the server keeps can be stored: the client uploads
      // every other one first, except an empty one, which has no segment.
      const bool binary = type_storage(type) == SC_LONGBIN;
      if (length != wire::kLongDescriptorBytes || !(wire::long_field16(p, wire::kLongFlagsAt) & wire::kLongFlagRemote))
        return false;
      // This test must precede the in-store one, or an empty value without that mark would be
      // refused. The result is a plain blob or text, which binds like any other.
      if (wire::long_field32(p, wire::kLongLengthAt) == 0)
        return put(out, BoundValue{binary ? BoundValue::Kind::blob : BoundValue::Kind::text, 0, 0, {}});
      if (wire::long_field16(p, wire::kLongInStoreAt) != wire::kLongInStore) return false;
      const auto kind = binary ? BoundValue::Kind::stored_long_blob : BoundValue::Kind::stored_long_text;
      // The integer is the store entry, not the value, and bytes stays empty. bind_parameters
      // skips both kinds, so the stored bytes must be put in place before it runs.
      return put(out, BoundValue{kind, wire::long_field32(p, wire::kLongStoreEntryAt), 0, {}});
    }
    default:
      return false;
  }
}

std::optional<BoundValue> backend_value(TypeWord type, std::span<const std::uint8_t> data) {
  BoundValue v;
  if (!read_backend_value(type, data, v)) return std::nullopt;
  return v;
}

// A converted value has kind text, which this function leaves alone, so a second call changes
// nothing. Nulls pass through as well.
void to_dialect_form(BoundValue& value, TypeWord type, const SqlDialect& dialect) {
  if (dialect.scaled_decimals() || !is_exact_decimal(type)) return;
  const unsigned scale = stored_scale(type);
  if (value.kind == BoundValue::Kind::blob) {
    // A key that gives no count leaves the blob as it was.
    if (const auto count = count_of_key(value.bytes)) value = text(count_text(*count, scale));
    return;
  }
  if (value.kind != BoundValue::Kind::integer) return;
  const bool negative = value.integer < 0;
  // The magnitude in unsigned arithmetic, which holds the most negative count too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.integer) : static_cast<std::uint64_t>(value.integer);
  std::string digits = std::to_string(magnitude);
  // Padding leaves at least one digit before the point: 5 at scale 2 becomes 005 and then 0.05,
  // and -7 becomes -0.07 since the sign is added last.
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits = digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale);
  value = text((negative ? "-" : "") + digits);
}

std::optional<std::string> sql_literal(const BoundValue& v, const SqlDialect& dialect) {
  switch (v.kind) {
    case BoundValue::Kind::null: return "NULL";
    case BoundValue::Kind::integer: return std::to_string(v.integer);
    case BoundValue::Kind::real: {
      if (!std::isfinite(v.real)) return std::nullopt;
      char text[40];
      // Seventeen significant digits bring a double back exactly. A whole value such as 3 prints
      // without a point, so it gets .0 below.
      std::snprintf(text, sizeof text, "%.17g", v.real);
      // A real stays a real when the backend reads it back.
      std::string out(text);
      return out.find_first_of(".eE") == std::string::npos ? out + ".0" : out;
    }
    case BoundValue::Kind::text: {
      if (v.bytes.find('\0') != std::string::npos) return std::nullopt;
      return sql_string(v.bytes);
    }
    case BoundValue::Kind::blob: return dialect.blob_literal(v.bytes);
    case BoundValue::Kind::stored_long_blob:
    case BoundValue::Kind::stored_long_text:
      return std::nullopt;  // the bytes are in the connection's store
  }
  return std::nullopt;
}

}  // namespace dataserver::query
