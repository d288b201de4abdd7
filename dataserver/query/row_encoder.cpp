// Backend values into stored DAL values.
#include "dataserver/query/row_encoder.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "dataserver/query/translation_parts.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/long_decimal.h"
#include "dataserver/store/iso_datetime.h"
#include "engine/datetime/storage.h"
#include "engine/values/bcd.h"
#include "engine/values/text_util.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::query {
namespace {

using namespace brenvox;
using wire::kLongDescriptorBytes;

// From 2^53 up, neighbouring integers share a double: 2^53 + 1 rounds to 2^53. A real that reads
// exactly 2^53 may therefore stand for another count, which is why the bound itself is refused
// too.
constexpr double kLargestExactReal = 9007199254740992.0;  // 2^53

template <typename T>
void store(std::uint8_t* p, T v) {
  // Copied bytewise because a column's offset in the row need not be aligned for T.
  std::memcpy(p, &v, sizeof v);
}

// A backend text in the system's character set; plain ASCII, the common
// case, needs no conversion.
std::string_view system_text(std::string_view utf8, std::string* converted) {
  // The first byte outside ASCII converts the whole text. The view returned then points into
  // converted, so the caller's string must live as long as the view is used.
  for (unsigned char c : utf8)
    if (c >= 0x80) return *converted = terminal_input_to_cp1252(utf8);
  return utf8;
}

// An exact number's text ("-12.50") as a count of the scale's last digit,
// the digits past it dropped (DAL truncates toward zero); false for any
// other text or a count of more digits than a wide decimal holds.
bool exact_count(std::string_view t, unsigned scale, WideDecimal* out) {
  // With scale 1, "-12.59" reads the digits 1, 2, 5 and gives -125; with scale 3 a missing digit
  // counts as 0 and it gives -12590.
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  const std::size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  // A digit is required before the point, so ".5" and a lone "-" are refused. Bounding the digit
  // count here, leading zeros included, keeps the loop below within what a wide decimal holds.
  if (whole.empty() || whole.size() + scale > kWideDigits) return false;
  WideDecimal v = 0;
  for (std::size_t i = 0; i < whole.size() + scale; ++i) {
    const char c = i < whole.size() ? whole[i] : i - whole.size() < fraction.size() ? fraction[i - whole.size()] : '0';
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Dropped digits must still be digits, otherwise "1.5e3" at scale 1 would pass as 15.
  for (std::size_t i = scale; i < fraction.size(); ++i)
    if (fraction[i] < '0' || fraction[i] > '9') return false;
  *out = negative ? -v : v;
  return true;
}

// The range is tested before narrowing, since a cast alone would silently wrap: 300 in an unsigned
// one-byte column would become 44. Casting to the unsigned type keeps the bits of a negative
// value, so -2 in two bytes is stored as FFFE.
bool encode_integer(std::int64_t v, TypeWord type, std::uint8_t* p) {
  const bool is_signed = type_storage(type) == SC_SIGNED;
  switch (type_length(type)) {
    case 1:
      if (is_signed ? (v < INT8_MIN || v > INT8_MAX) : (v < 0 || v > UINT8_MAX)) return false;
      *p = static_cast<std::uint8_t>(v);
      return true;
    case 2:
      if (is_signed ? (v < INT16_MIN || v > INT16_MAX) : (v < 0 || v > UINT16_MAX)) return false;
      store(p, static_cast<std::uint16_t>(v));
      return true;
    case 4:
      if (is_signed ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return false;
      store(p, static_cast<std::uint32_t>(v));
      return true;
    case 8:
      store(p, v);
      return true;
    default:
      return false;
  }
}

// Writes one value that is not NULL into the type_length(type) bytes at p, choosing the form by
// storage code. Some cases leave the end of the field untouched and rely on encode_row having
// zeroed the row. False means the value or the type cannot be stored, and nothing is cut to fit.
bool encode_value(const store::Statement& s, int i, TypeWord type, std::uint8_t* p) {
  const std::uint32_t length = type_length(type);
  switch (type_storage(type)) {
    case SC_BOOLEAN: *p = s.number(i) != 0; return true;
    case SC_SIGNED:
    case SC_UNSIGNED: {
      if (s.kind(i) == store::ValueKind::real) {
        const double d = s.real(i);
        // The bound lies just under 2^63 (about 9.223e18), because casting a double beyond the
        // integer's range is undefined. The cast drops the fraction: -3.9 becomes -3.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return false;
        return encode_integer(static_cast<std::int64_t>(d), type, p);
      }
      return encode_integer(s.number(i), type, p);
    }
    case SC_FLOAT:
      if (length == 4)
        store(p, static_cast<float>(s.real(i)));
      else
        store(p, s.real(i));
      return length == 4 || length == 8;
    case SC_DECIMAL:
    case SC_MONEY: {
      // A backend with exact numbers of its own gives the true value.
      if (!dialect_of(s.connection()).scaled_decimals()) {
        // Here the backend's text carries its own decimal point, so the column's scale is applied
        // now: "12.5" at scale 2 becomes the count 1250.
        WideDecimal count;
        if (length <= kWideBytes)
          return exact_count(s.text_view(i), stored_scale(type), &count) && wide_to_bcd(length, count, p);
        const auto long_count = count_of_text(s.text_view(i), stored_scale(type));
        return long_count && count_to_packed(*long_count, length, p);
      }
      // On this path the value is already a count of the scale's last digit, so the scale is not
      // applied again. How it arrives depends on its size and origin: a key as a blob, a real, or
      // a plain integer.
      const store::ValueKind kind = s.kind(i);
      if (kind == store::ValueKind::blob) {
        // A long decimal's key.
        const auto bytes = s.blob_view(i);
        const auto long_count =
            count_of_key(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return long_count && count_to_packed(*long_count, length, p);
      }
      std::int64_t v;
      if (kind == store::ValueKind::real) {
        // Exact arithmetic that outgrew the backend's integers arrives as
        // a real; past 2^53 its last digits are lost, so it is refused.
        const double d = std::trunc(s.real(i));
        // The finite test comes along with the bound because a NaN compares false with everything
        // and would slip past it into the cast.
        if (!std::isfinite(d) || std::fabs(d) >= kLargestExactReal) return false;
        v = static_cast<std::int64_t>(d);
      } else {
        v = s.number(i);
      }
      if (length > kWideBytes) return count_to_packed(count_of(v), length, p);
      return wide_to_bcd(length, v, p);
    }
    case SC_CHAR: {
      // Padded again with blanks to the column's length.
      std::string converted;
      const std::string_view text = system_text(s.text_view(i), &converted);
      // Measured after conversion, since the column's length counts bytes of the system's
      // character set: an e acute takes two bytes in UTF-8 but one here, and so fits a CHAR of
      // length 1.
      if (text.size() > length) return false;
      std::memcpy(p, text.data(), text.size());
      std::memset(p + text.size(), ' ', length - text.size());
      return true;
    }
    case SC_VARCHAR: {
      std::string converted;
      const std::string_view text = system_text(s.text_view(i), &converted);
      // The length includes the two-byte count, so a field of 12 holds at most 10 characters.
      // Testing length < 2 first keeps the unsigned subtraction from wrapping.
      if (length < 2 || text.size() > length - 2) return false;
      store(p, static_cast<std::uint16_t>(text.size()));
      std::memcpy(p + 2, text.data(), text.size());
      // The backend keeps the trailing blanks as blanks; DAL's values hold
      // them as zero bytes within the count.
      text_trim_blanks(text.size(), p + 2);
      return true;
    }
    case SC_CSTRING:
    case SC_OBJNAME: {
      std::string converted;
      const std::string_view text = system_text(s.text_view(i), &converted);
      // One byte is kept for the closing zero: a field of 9 holds 8 characters.
      if (text.size() + 1 > length) return false;
      std::memcpy(p, text.data(), text.size());
      p[text.size()] = 0;
      return true;
    }
    case SC_DATE: {
      DateTimeRecord r;
      // The length must be exactly that of the stored form, because date_to_bytes is not told how
      // much room there is.
      if (length != kDateBytes || !parse_iso_date(s.text_view(i), &r)) return false;
      date_to_bytes(r, p);
      return true;
    }
    case SC_TIME: {
      DateTimeRecord r;
      if (length != kTimeBytes || !parse_iso_time(s.text_view(i), &r)) return false;
      time_to_bytes(r, p);
      return true;
    }
    case SC_TIMESTAMP: {
      DateTimeRecord r;
      if (length != kTimestampBytes || !parse_iso_timestamp(s.text_view(i), &r)) return false;
      timestamp_to_bytes(r, p);
      return true;
    }
    case SC_UNICODE: {
      // Its units in this host's order, then a zero unit.
      const auto bytes = s.blob_view(i);
      // An odd byte count cannot be whole units, and two bytes are reserved for the closing zero
      // unit.
      if (bytes.size() % 2 != 0 || length < 2 || bytes.size() > length - 2) return false;
      // The blob holds each unit high byte first: bytes 20 AC become the unit 20AC, which store
      // writes in the host's order.
      for (std::size_t at = 0; at < bytes.size(); at += 2)
        store(p + at, static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]));
      std::memset(p + bytes.size(), 0, length - bytes.size());
      return true;
    }
    case SC_BINARY: {
      const auto bytes = s.blob_view(i);
      const auto n = static_cast<std::uint32_t>(bytes.size());
      if (n > length) return false;
      // An empty blob may come with a null pointer, which memcpy must not be given even for zero
      // bytes.
      if (n) std::memcpy(p, bytes.data(), n);
      std::memset(p + n, 0, length - n);
      return true;
    }
    case SC_VARBINARY: {
      // The count, then the bytes; the rest of the field stays zero.
      const auto bytes = s.blob_view(i);
      if (length < 2 || bytes.size() > length - 2) return false;
      store(p, static_cast<std::uint16_t>(bytes.size()));
      if (!bytes.empty()) std::memcpy(p + 2, bytes.data(), bytes.size());
      return true;
    }
    default:
      return false;
  }
}

// A long value's bytes as the client reads them: LONGCHAR in the system's
// character set, LONGBIN as stored.
bool encode_long(const store::Statement& s, int i, TypeWord type, std::uint8_t* p, const LongValueKeeper* keep) {
  // Checked before the keeper runs, as it writes a whole descriptor at p without knowing the
  // field's length.
  if (!keep || type_length(type) != kLongDescriptorBytes) return false;
  if (type_storage(type) == SC_LONGCHAR) {
    std::string converted;
    const std::string_view text = system_text(s.text_view(i), &converted);
    // The bytes may lie in the local converted string, so they are good only during this call and
    // the keeper has to copy what it keeps.
    return (*keep)({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, p);
  }
  return (*keep)(s.blob_view(i), p);
}

}  // namespace

// Result column i belongs to descriptor i, so the statement must select its columns in the
// descriptors' order. On false the row may be partly written and must not be used.
bool encode_row(const store::Statement& s, const std::vector<ColumnDescriptor>& columns, std::uint8_t* row,
                std::uint32_t row_length, const LongValueKeeper* keep_long) {
  // Zeroing first gives each column a "not NULL" indicator, leaves the data of NULL columns as
  // zeros, and clears the unused tails of variable-length fields.
  std::memset(row, 0, row_length);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnDescriptor& c = columns[i];
    // Tested before anything of the column is written. The sum is made in size_t so that a large
    // offset does not wrap in 32 bits and pass.
    if (c.data_offset + std::size_t{type_length(c.type)} > row_length || c.null_offset >= row_length) return false;
    if (s.is_null(static_cast<int>(i))) {
      row[c.null_offset] = kRowNullIndicator;
      continue;
    }
    const unsigned code = type_storage(c.type);
    const bool fits = code == SC_LONGBIN || code == SC_LONGCHAR
                          ? encode_long(s, static_cast<int>(i), c.type, row + c.data_offset, keep_long)
                          : encode_value(s, static_cast<int>(i), c.type, row + c.data_offset);
    if (!fits) return false;
  }
  return true;
}

}  // namespace dataserver::query
