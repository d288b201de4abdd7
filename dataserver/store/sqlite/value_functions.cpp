// DAL's arithmetic rules as SQLite functions.
#include "dataserver/store/sqlite/value_functions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/column_storage.h"
#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/current_formats.h"
#include "dataserver/store/iso_datetime.h"
#include "dataserver/store/long_decimal.h"
#include "dataserver/store/value_functions.h"
#include "dataserver/store/zone_rules.h"
#include "engine/datetime/convert.h"
#include "engine/datetime/install.h"
#include "engine/datetime/storage.h"
#include "engine/datetime/text.h"
#include "engine/values/conversion.h"
#include "engine/values/datetime_bridge.h"
#include "engine/values/decimal_convert.h"
#include "engine/values/format_params.h"
#include "engine/values/text_forms.h"
#include "engine/wire/session_formats.h"
#include "platform/msgbox/terminal_text.h"
#include "engine/wire/type_word.h"

namespace dataserver::sqlite {
namespace {

using store::kDivideByZeroMessage;
using store::kOverflowMessage;

// An error result with one of the messages the server maps to DAL codes.
void fail(sqlite3_context* ctx, std::string_view message) {
  sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
}

// Integer or real quotient (remainder when remainder is set), truncated
// toward zero as DAL's integer and decimal division is.
void divide(sqlite3_context* ctx, int, sqlite3_value** v, bool remainder) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const bool integers =
      sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(v[1]) == SQLITE_INTEGER;
  if (integers) {
    const std::int64_t a = sqlite3_value_int64(v[0]), b = sqlite3_value_int64(v[1]);
    if (b == 0) return fail(ctx, kDivideByZeroMessage);
    if (a == INT64_MIN && b == -1) return fail(ctx, kOverflowMessage);
    sqlite3_result_int64(ctx, remainder ? a % b : a / b);
    return;
  }
  const double a = sqlite3_value_double(v[0]), b = sqlite3_value_double(v[1]);
  if (b == 0) return fail(ctx, kDivideByZeroMessage);
  sqlite3_result_double(ctx, remainder ? std::fmod(a, b) : a / b);
}

void quotient(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, false); }
void remainder_of(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, true); }

// A text padded with blanks to n characters (the store's text is UTF-8;
// one character per byte that does not continue a sequence).
void pad(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* text = sqlite3_value_text(v[0]);
  const int bytes = sqlite3_value_bytes(v[0]);
  const std::int64_t wanted = sqlite3_value_int64(v[1]);
  std::int64_t characters = 0;
  for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
  std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
  if (characters < wanted) out.append(static_cast<std::size_t>(wanted - characters), ' ');
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// A stored date, time or timestamp (its storage code) in the value
// library's bytes; nullopt for a text that is none.
std::optional<std::array<std::uint8_t, brenvox::kTimestampBytes>> stored_datetime(int storage, sqlite3_value* v) {
  const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                              static_cast<std::size_t>(sqlite3_value_bytes(v)));
  brenvox::DateTimeRecord r;
  std::array<std::uint8_t, brenvox::kTimestampBytes> bytes{};
  switch (storage) {
    case brenvox::SC_DATE:
      if (!parse_iso_date(text, &r)) return std::nullopt;
      brenvox::date_to_bytes(r, bytes.data());
      return bytes;
    case brenvox::SC_TIME:
      if (!parse_iso_time(text, &r)) return std::nullopt;
      brenvox::time_to_bytes(r, bytes.data());
      return bytes;
    case brenvox::SC_TIMESTAMP:
      if (!parse_iso_timestamp(text, &r)) return std::nullopt;
      brenvox::timestamp_to_bytes(r, bytes.data());
      return bytes;
    default:
      return std::nullopt;
  }
}

// The message the server maps back to the engine's error code.
void fail_datetime(sqlite3_context* ctx, brenvox::ErrorCode code) {
  fail(ctx, code == brenvox::err::kDateCalculation ? store::kDateCalculationMessage : store::kDateTimeOutOfRangeMessage);
}

// The value library's own date arithmetic, so that a sum or difference the
// server computes is the one the client computes for the same values.
const brenvox::DateTimeArithmetic& installed_datetime_arithmetic() {
  static const bool installed = (brenvox::datetime_install(), true);
  (void)installed;
  return brenvox::datetime_arithmetic();
}

void datetime_sum(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[1]) == SQLITE_NULL || sqlite3_value_type(v[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const int storage = sqlite3_value_int(v[0]);
  const auto value = stored_datetime(storage, v[1]);
  if (!value) return fail_datetime(ctx, brenvox::err::kDateTimeOutOfRange);
  std::array<std::uint8_t, brenvox::kTimestampBytes> result{};
  const brenvox::ErrorCode code =
      installed_datetime_arithmetic().add(static_cast<unsigned>(storage), result.data(), value->data(),
                                          static_cast<std::int32_t>(sqlite3_value_int64(v[2])));
  if (code < 0) return fail_datetime(ctx, code);
  const std::string text = storage == brenvox::SC_DATE   ? iso_date(brenvox::date_from_bytes(result.data()))
                           : storage == brenvox::SC_TIME ? iso_time(brenvox::time_from_bytes(result.data()))
                                                         : iso_timestamp(brenvox::timestamp_from_bytes(result.data()));
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void datetime_difference(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[1]) == SQLITE_NULL || sqlite3_value_type(v[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const int storage = sqlite3_value_int(v[0]);
  const auto a = stored_datetime(storage, v[1]), b = stored_datetime(storage, v[2]);
  if (!a || !b) return fail_datetime(ctx, brenvox::err::kDateTimeOutOfRange);
  std::int32_t difference = 0;
  const brenvox::ErrorCode code =
      installed_datetime_arithmetic().difference(static_cast<unsigned>(storage), &difference, a->data(), b->data());
  if (code < 0) return fail_datetime(ctx, code);
  sqlite3_result_int64(ctx, difference);
}

// The pictures' text of a stored date, time or timestamp, whatever
// pictures the process's sessions have set.
void datetime_text(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const int storage = sqlite3_value_int(v[0]);
  const auto value = stored_datetime(storage, v[1]);
  if (!value) return fail_datetime(ctx, brenvox::err::kDateTimeOutOfRange);
  static const brenvox::DateTimeSettings defaults = brenvox::datetime_format_defaults().dates;
  const std::uint8_t* bytes = value->data();
  using brenvox::SC_DATE, brenvox::SC_TIME;
  const std::string text = storage == SC_DATE   ? brenvox::date_text(defaults, brenvox::date_from_bytes(bytes))
                           : storage == SC_TIME ? brenvox::time_text(defaults, brenvox::time_from_bytes(bytes))
                                                : brenvox::timestamp_text(defaults, brenvox::timestamp_from_bytes(bytes));
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A long decimal operand: a scaled count, a key, or a float scaled by
// 10^shift as a float and truncated (a float converted to a decimal goes
// through dal_float_decimal instead); a count or key is shifted exactly.
// nullopt for anything else.
std::optional<DecimalCount> long_operand(sqlite3_value* v, int shift = 0) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return count_shifted(count_of(sqlite3_value_int64(v)), shift);
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
      const auto c = count_of_key(std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
      if (!c) return std::nullopt;
      return count_shifted(*c, shift);
    }
    case SQLITE_FLOAT: {
      const double d = std::trunc(sqlite3_value_double(v) * std::pow(10.0, shift));
      if (!std::isfinite(d)) return std::nullopt;
      // A double's integral value printed in full is exact.
      char text[400];
      std::snprintf(text, sizeof text, "%.0f", d);
      return count_of_text(text, 0);
    }
    default: return std::nullopt;
  }
}

void result_key(sqlite3_context* ctx, const DecimalCount& c) {
  const std::string key = decimal_key(c);
  sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool any_null(int n, sqlite3_value** v) {
  for (int i = 0; i < n; ++i)
    if (sqlite3_value_type(v[i]) == SQLITE_NULL) return true;
  return false;
}

void long_decimal(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  const auto c = long_operand(v[0], sqlite3_value_int(v[1]));
  if (!c) return fail(ctx, kOverflowMessage);
  result_key(ctx, *c);
}

template <DecimalCount (*op)(const DecimalCount&, const DecimalCount&)>
void long_exact(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  const auto a = long_operand(v[0]), b = long_operand(v[1]);
  if (!a || !b) return fail(ctx, kOverflowMessage);
  result_key(ctx, op(*a, *b));
}

template <std::optional<DecimalCount> (*op)(const DecimalCount&, const DecimalCount&)>
void long_division(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  const auto a = long_operand(v[0]), b = long_operand(v[1]);
  if (!a || !b) return fail(ctx, kOverflowMessage);
  const auto r = op(*a, *b);
  if (!r) return fail(ctx, kDivideByZeroMessage);
  result_key(ctx, *r);
}

void long_negated(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  auto c = long_operand(v[0]);
  if (!c) return fail(ctx, kOverflowMessage);
  c->negative = !c->negative && !c->is_zero();
  result_key(ctx, *c);
}

void long_as_count(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  const auto c = long_operand(v[0]);
  const auto count = c ? count_to_int64(*c) : std::nullopt;
  if (!count) return fail(ctx, kOverflowMessage);
  sqlite3_result_int64(ctx, *count);
}

void long_as_real(sqlite3_context* ctx, int n, sqlite3_value** v) {
  if (any_null(n, v)) return sqlite3_result_null(ctx);
  const auto c = long_operand(v[0]);
  if (!c) return fail(ctx, kOverflowMessage);
  sqlite3_result_double(ctx, count_to_real(*c, static_cast<unsigned>(sqlite3_value_int(v[1]))));
}

// SUM of long decimals: NULL over no values, as SUM is.
struct LongTotal {
  DecimalCount* total;
};

void long_total_step(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
  auto* state = static_cast<LongTotal*>(sqlite3_aggregate_context(ctx, sizeof(LongTotal)));
  if (!state) return sqlite3_result_error_nomem(ctx);
  const auto c = long_operand(v[0]);
  if (!c) return fail(ctx, kOverflowMessage);
  if (!state->total)
    state->total = new DecimalCount(*c);
  else
    *state->total = count_sum(*state->total, *c);
}

void long_total_final(sqlite3_context* ctx) {
  auto* state = static_cast<LongTotal*>(sqlite3_aggregate_context(ctx, 0));
  if (!state || !state->total) return sqlite3_result_null(ctx);
  result_key(ctx, *state->total);
  delete state->total;
  state->total = nullptr;
}

// Whether a backend value fits the stored form of the DAL type, as the
// row reader gives it back: integers in their width, DECIMAL and MONEY
// counts of their last digit in their digits, texts and binaries in
// their length.
bool fits_stored_form(sqlite3_value* v, brenvox::TypeWord type) {
  const std::uint32_t length = brenvox::type_length(type);
  // Asking a value's numeric type converts it to a number: texts are not asked.
  const auto is_integer = [v] { return sqlite3_value_numeric_type(v) == SQLITE_INTEGER; };
  switch (brenvox::type_storage(type)) {
    case brenvox::SC_SIGNED:
    case brenvox::SC_UNSIGNED: {
      const bool is_signed = brenvox::type_storage(type) == brenvox::SC_SIGNED;
      const bool integer = is_integer();
      const double d = integer ? 0 : std::trunc(sqlite3_value_double(v));
      if (!integer && !(std::isfinite(d) && std::fabs(d) <= 9.2e18)) return false;
      const std::int64_t n = integer ? sqlite3_value_int64(v) : static_cast<std::int64_t>(d);
      if (length >= 8) return true;
      const int bits = static_cast<int>(length) * 8;
      return is_signed ? n >= -(std::int64_t{1} << (bits - 1)) && n < (std::int64_t{1} << (bits - 1))
                       : n >= 0 && n < (std::int64_t{1} << bits);
    }
    case brenvox::SC_DECIMAL:
    case brenvox::SC_MONEY: {
      // A key stands for a long decimal only.
      if (sqlite3_value_type(v) == SQLITE_BLOB) return false;
      // Two digits a byte, less the sign's; a real past 2^53 has lost digits.
      const std::int64_t limit = power_of_ten(length * 2 - 1);
      if (is_integer()) {
        const std::int64_t n = sqlite3_value_int64(v);
        return n > -limit && n < limit;
      }
      const double d = std::trunc(sqlite3_value_double(v));
      return std::isfinite(d) && std::fabs(d) < 9007199254740992.0 && std::fabs(d) < static_cast<double>(limit);
    }
    case brenvox::SC_CHAR:
    case brenvox::SC_VARCHAR:
    case brenvox::SC_CSTRING:
    case brenvox::SC_OBJNAME: {
      // The store's text is UTF-8; the row holds one byte a character.
      const auto* text = sqlite3_value_text(v);
      const int bytes = sqlite3_value_bytes(v);
      std::uint32_t characters = 0;
      for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
      const unsigned code = brenvox::type_storage(type);
      const std::uint32_t overhead = code == brenvox::SC_CHAR ? 0 : code == brenvox::SC_VARCHAR ? 2 : 1;
      return characters + overhead <= length;
    }
    case brenvox::SC_UNICODE:
      // Two bytes a unit, and room for the zero unit.
      return static_cast<std::uint32_t>(sqlite3_value_bytes(v)) + 2 <= length;
    case brenvox::SC_BINARY:
      return static_cast<std::uint32_t>(sqlite3_value_bytes(v)) <= length;
    case brenvox::SC_VARBINARY:
      // The count takes two bytes of the row.
      return static_cast<std::uint32_t>(sqlite3_value_bytes(v)) + 2 <= length;
    default:
      return true;
  }
}

void stored_value(sqlite3_context* ctx, int, sqlite3_value** v) {
  const auto type = static_cast<brenvox::TypeWord>(sqlite3_value_int64(v[1]));
  if (sqlite3_value_type(v[0]) != SQLITE_NULL && is_long_decimal(type)) {
    // Kept as a key whatever form the computation gave, so that it sorts
    // with the column's other values.
    const auto c = long_operand(v[0]);
    if (!c || c->digits.size() > brenvox::type_length(type) * 2 - 1) return fail(ctx, kOverflowMessage);
    return result_key(ctx, *c);
  }
  if (sqlite3_value_type(v[0]) != SQLITE_NULL &&
      !fits_stored_form(v[0], static_cast<brenvox::TypeWord>(sqlite3_value_int64(v[1]))))
    return fail(ctx, kOverflowMessage);
  sqlite3_result_value(ctx, v[0]);
}

// A text read as a number of the type by the value library's own reader,
// so that the store answers as the client would.
void text_number(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto type = static_cast<brenvox::TypeWord>(sqlite3_value_int64(v[1]));
  const auto* text = sqlite3_value_text(v[0]);
  const auto bytes = static_cast<std::uint32_t>(sqlite3_value_bytes(v[0]));
  const unsigned storage = brenvox::type_storage(type);
  std::uint8_t out[8] = {};
  std::uint32_t length = brenvox::type_length(type);
  if (length > sizeof out) length = 0;  // no such width: the reader refuses it
  brenvox::ErrorCode code = 0;
  switch (storage) {
    case brenvox::SC_SIGNED:
    case brenvox::SC_UNSIGNED:
      code = brenvox::text_to_integer_of(storage, &length, out, bytes, text);
      break;
    case brenvox::SC_BOOLEAN:
      code = brenvox::text_to_boolean(&length, 0, out, bytes, 0, text);
      break;
    case brenvox::SC_FLOAT:
      code = brenvox::text_to_float(&length, 0, out, bytes, 0, text);
      break;
    default:
      code = brenvox::err::kIllegalTypeInConversion;
  }
  if (code != 0) {
    const std::string message = std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code);
    return fail(ctx, message);
  }
  if (storage == brenvox::SC_FLOAT) {
    if (length == 4) {
      float f;
      std::memcpy(&f, out, 4);
      return sqlite3_result_double(ctx, f);
    }
    double d;
    std::memcpy(&d, out, 8);
    return sqlite3_result_double(ctx, d);
  }
  if (storage == brenvox::SC_BOOLEAN) return sqlite3_result_int64(ctx, out[0]);
  // The reader stored the integer in host order at its width.
  std::int64_t n = 0;
  switch (length) {
    case 1: n = storage == brenvox::SC_SIGNED ? std::int64_t{static_cast<std::int8_t>(out[0])} : out[0]; break;
    case 2: {
      std::uint16_t u;
      std::memcpy(&u, out, 2);
      n = storage == brenvox::SC_SIGNED ? std::int64_t{static_cast<std::int16_t>(u)} : u;
      break;
    }
    default: {
      std::uint32_t u;
      std::memcpy(&u, out, 4);
      n = storage == brenvox::SC_SIGNED ? std::int64_t{static_cast<std::int32_t>(u)} : u;
    }
  }
  sqlite3_result_int64(ctx, n);
}

// A float's bytes as the value library takes them, in its width of 4 or 8
// bytes; gives the width.
std::uint32_t float_bytes(double d, int width, std::uint8_t (&out)[8]) {
  if (width == 4) {
    const float f = static_cast<float>(d);
    std::memcpy(out, &f, 4);
    return 4;
  }
  std::memcpy(out, &d, 8);
  return 8;
}

// A float as the value library writes it.
void float_text(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const double d = sqlite3_value_double(v[0]);
  std::uint8_t source[8];
  const std::uint32_t width = float_bytes(d, sqlite3_value_int(v[1]), source);
  std::uint8_t out[64] = {};
  std::uint32_t length = sizeof out - 1;
  const brenvox::ErrorCode code = brenvox::float_to_text(&length, 0, out, width, 0, source);
  if (code < 0) return fail(ctx, std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code));
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(out), -1, SQLITE_TRANSIENT);
}

// A float as a decimal at the scale by the value library's own conversion
// (its significant digits rounded half up at the scale): as a scaled count,
// or as a key when the last argument is set.
void float_decimal(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const double d = sqlite3_value_double(v[0]);
  const unsigned scale = static_cast<unsigned>(sqlite3_value_int(v[1]));
  std::uint8_t source[8];
  const std::uint32_t width = float_bytes(d, sqlite3_value_int(v[2]), source);
  // Room for the largest double's integral digits at the largest scale.
  std::uint8_t packed[256];
  std::uint32_t length = (310 + scale) / 2 + 2;
  if (length > sizeof packed) return fail(ctx, kOverflowMessage);
  const brenvox::ErrorCode code = brenvox::float_to_decimal(&length, scale, packed, width, 0, source);
  if (code < 0) return fail(ctx, std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code));
  const auto c = count_of_packed(length, packed);
  if (!c) return fail(ctx, kOverflowMessage);
  if (sqlite3_value_int(v[3]) != 0) return result_key(ctx, *c);
  const auto count = count_to_int64(*c);
  if (!count) return fail(ctx, kOverflowMessage);
  sqlite3_result_int64(ctx, *count);
}

// A date or time as DAL's number, by the value library's own conversion.
void datetime_number(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const int storage = sqlite3_value_int(v[0]);
  const bool real = sqlite3_value_int(v[2]) != 0;
  const auto value = stored_datetime(storage, v[1]);
  if (!value) return fail_datetime(ctx, brenvox::err::kDateTimeOutOfRange);
  std::uint8_t out[8] = {};
  std::uint32_t length = real ? 8 : 4;
  brenvox::ErrorCode code = brenvox::err::kIllegalTypeInConversion;
  switch (storage) {
    case brenvox::SC_DATE:
      code = (real ? brenvox::date_to_float : brenvox::date_to_day_number)(&length, 0, out, 4, 0, value->data());
      break;
    case brenvox::SC_TIME:
      code = (real ? brenvox::time_to_float : brenvox::time_to_seconds)(&length, 0, out, 4, 0, value->data());
      break;
    case brenvox::SC_TIMESTAMP:
      if (real) code = brenvox::timestamp_to_float(&length, 0, out, brenvox::kTimestampBytes, 0, value->data());
      break;
    default:
      break;
  }
  if (code < 0) return fail(ctx, std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code));
  if (real) {
    double d;
    std::memcpy(&d, out, 8);
    return sqlite3_result_double(ctx, d);
  }
  std::int32_t n;
  std::memcpy(&n, out, 4);
  sqlite3_result_int64(ctx, n);
}

// The running formats of this thread with the session's numbers, money and
// justification for one conversion; the thread's own come back after it
// (the in-process server answers on its client's thread).
class SessionFormatsLent {
 public:
  explicit SessionFormatsLent(const brenvox::wire::SessionFormats& f)
      : block_(brenvox::running_format()),
        numbers_left_(block_.justify_numbers_left),
        fill_(block_.fill_char),
        number_(block_.number),
        money_(block_.money) {
    block_.justify_numbers_left = f.justify_numbers_left;
    block_.fill_char = f.fill_char;
    block_.number = number_format(f.number);
    std::memcpy(block_.money.currency, f.currency, sizeof block_.money.currency);
    block_.money.flags = f.money_flags;
    block_.money.number = number_format(f.money_number);
  }
  ~SessionFormatsLent() {
    block_.justify_numbers_left = numbers_left_;
    block_.fill_char = fill_;
    block_.number = number_;
    block_.money = money_;
  }
  SessionFormatsLent(const SessionFormatsLent&) = delete;
  SessionFormatsLent& operator=(const SessionFormatsLent&) = delete;

 private:
  static brenvox::NumberFormat number_format(const brenvox::wire::NumberFormatFields& n) {
    brenvox::NumberFormat out;
    out.thousands = n.thousands;
    out.point = n.point;
    out.fraction_fill = n.fraction_fill;
    out.fraction_pad = n.fraction_pad;
    out.flags = n.flags;
    return out;
  }
  brenvox::FormatParameterBlock& block_;
  std::uint8_t numbers_left_, fill_;
  brenvox::NumberFormat number_;
  brenvox::MoneyFormat money_;
};

void fail_conversion(sqlite3_context* ctx, brenvox::ErrorCode code) {
  fail(ctx, std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code));
}

// A timestamp's seconds of local time in a zone other than this process's
// (whose C library keeps one), from the zone's own rules; the low bytes
// of the count at the integer's width, as the value library stores them.
brenvox::ErrorCode zone_clock(const std::string& zone, const std::vector<std::uint8_t>& stored, std::uint32_t* length,
                              std::uint8_t* out) {
  const auto rules = store::ZoneRules::named(zone);
  if (!rules) return brenvox::err::kNotImplemented;
  const brenvox::DateTimeRecord ts = brenvox::timestamp_from_bytes(stored.data());
  if (ts.year < 1900) return brenvox::err::kDateTimeOutOfRange;
  if (*length != 1 && *length != 2 && *length != 4) return brenvox::err::kIllegalTypeInConversion;
  brenvox::store_integer(out, *length, rules->instant_of_local(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
  return 0;
}

// A conversion that follows the session's formats, by the value library's
// own routine, so that the store answers as the client would.
void convert_by_formats(sqlite3_context* ctx, sqlite3_value** v, const brenvox::wire::SessionFormats* formats) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto from = static_cast<brenvox::TypeWord>(sqlite3_value_int64(v[1]));
  const auto to = static_cast<brenvox::TypeWord>(sqlite3_value_int64(v[2]));
  if (!formats) return fail_conversion(ctx, brenvox::err::kIllegalConversion);
  const unsigned source = brenvox::type_storage(from), target = brenvox::type_storage(to);

  // The source as the value library holds it.
  std::vector<std::uint8_t> data;
  std::uint32_t source_length = 0;
  unsigned routine_source = source;
  if (source == brenvox::SC_CHAR || source == brenvox::SC_VARCHAR) {
    // The store keeps the client's characters as UTF-8: the reader takes
    // them back as the client holds them (a currency sign beyond ASCII).
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v[0])),
                                static_cast<std::size_t>(sqlite3_value_bytes(v[0])));
    const std::string bytes = brenvox::terminal_input_to_cp1252(text);
    data.assign(bytes.begin(), bytes.end());
    routine_source = brenvox::SC_CHAR;
  } else if (source == brenvox::SC_FLOAT) {
    const double d = sqlite3_value_double(v[0]);
    if (brenvox::type_length(from) == 4) {
      const float f = static_cast<float>(d);
      data.resize(4);
      std::memcpy(data.data(), &f, 4);
    } else {
      data.resize(8);
      std::memcpy(data.data(), &d, 8);
    }
  } else if (source == brenvox::SC_TIMESTAMP) {
    if (formats->zone.empty()) return fail_conversion(ctx, brenvox::err::kNotImplemented);
    const auto value = stored_datetime(brenvox::SC_TIMESTAMP, v[0]);
    if (!value) return fail_datetime(ctx, brenvox::err::kDateTimeOutOfRange);
    data.assign(value->begin(), value->end());
  } else {
    return fail_conversion(ctx, brenvox::err::kIllegalConversion);
  }
  source_length = static_cast<std::uint32_t>(data.size());
  // An empty text still hands the routine a buffer (a zero byte it never counts).
  data.push_back(0);
  // The date routines of the matrix are installed on first use.
  installed_datetime_arithmetic();
  const brenvox::ConversionRoutine routine = brenvox::conversion_matrix(routine_source, target);
  if (!routine) return fail_conversion(ctx, brenvox::err::kIllegalConversion);

  std::vector<std::uint8_t> out(brenvox::type_length(to) + 1, 0);
  std::uint32_t length = brenvox::type_length(to);
  const unsigned scale = brenvox::type_scale(to) == brenvox::kScaleUndeclared ? 0 : brenvox::type_scale(to);
  brenvox::ErrorCode code;
  if (source == brenvox::SC_TIMESTAMP && formats->zone != brenvox::wire::local_zone_name()) {
    code = zone_clock(formats->zone, data, &length, out.data());
  } else {
    const SessionFormatsLent lent(*formats);
    code = routine(&length, scale, out.data(), source_length, brenvox::type_scale(from), data.data());
  }
  // A warning (fraction digits dropped) leaves the value the client keeps,
  // and the reply tells the client of it.
  if (code < 0) return fail_conversion(ctx, code);
  store::note_conversion_warning(code);

  switch (target) {
    case brenvox::SC_CHAR: {
      const auto* end = static_cast<const std::uint8_t*>(std::memchr(out.data(), 0, brenvox::type_length(to)));
      const std::size_t n = end ? static_cast<std::size_t>(end - out.data()) : brenvox::type_length(to);
      const std::string text = brenvox::cp1252_to_utf8({reinterpret_cast<const char*>(out.data()), n});
      return sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case brenvox::SC_DECIMAL:
    case brenvox::SC_MONEY: {
      const auto c = count_of_packed(brenvox::type_length(to), out.data());
      if (!c) return fail_conversion(ctx, brenvox::err::kInvalidDecimalLiteral);
      if (is_long_decimal(to)) return result_key(ctx, *c);
      const auto n = count_to_int64(*c);
      if (!n) return fail(ctx, kOverflowMessage);
      return sqlite3_result_int64(ctx, *n);
    }
    case brenvox::SC_SIGNED:
    case brenvox::SC_UNSIGNED: {
      const bool is_signed = target == brenvox::SC_SIGNED;
      std::int64_t n = 0;
      switch (brenvox::type_length(to)) {
        case 1: n = is_signed ? std::int64_t{static_cast<std::int8_t>(out[0])} : out[0]; break;
        case 2: {
          std::uint16_t u;
          std::memcpy(&u, out.data(), 2);
          n = is_signed ? std::int64_t{static_cast<std::int16_t>(u)} : u;
          break;
        }
        case 4: {
          std::uint32_t u;
          std::memcpy(&u, out.data(), 4);
          n = is_signed ? std::int64_t{static_cast<std::int32_t>(u)} : u;
          break;
        }
        default: std::memcpy(&n, out.data(), 8);
      }
      return sqlite3_result_int64(ctx, n);
    }
    default:
      return fail_conversion(ctx, brenvox::err::kIllegalConversion);
  }
}

// The formats the request carried, written into its SQL.
void session_convert(sqlite3_context* ctx, int, sqlite3_value** v) {
  const auto formats = brenvox::wire::session_formats_of(
      {static_cast<const std::uint8_t*>(sqlite3_value_blob(v[3])), static_cast<std::size_t>(sqlite3_value_bytes(v[3]))});
  convert_by_formats(ctx, v, formats ? &*formats : nullptr);
}

// Those of the session running the statement (a view's or a rule's SQL);
// work that no session's formats reach reads as a client does untouched.
void current_session_convert(sqlite3_context* ctx, int, sqlite3_value** v) {
  const brenvox::wire::SessionFormats* formats = store::current_formats();
  convert_by_formats(ctx, v, formats ? formats : &store::default_formats());
}

}  // namespace

bool register_value_functions(sqlite3* db) {
  using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
  using Final = void (*)(sqlite3_context*);
  struct Registration {
    const char* name;
    int arguments;
    Function scalar;  // or, for an aggregate, null and the two below
    Function step;
    Final final;
  };
  static const Registration kFunctions[] = {
      {store::kQuotientFunction, 2, quotient, nullptr, nullptr},
      {store::kRemainderFunction, 2, remainder_of, nullptr, nullptr},
      {store::kPadFunction, 2, pad, nullptr, nullptr},
      {store::kDateTimeSumFunction, 3, datetime_sum, nullptr, nullptr},
      {store::kDateTimeDifferenceFunction, 3, datetime_difference, nullptr, nullptr},
      {store::kDateTimeTextFunction, 2, datetime_text, nullptr, nullptr},
      {store::kStoredValueFunction, 2, stored_value, nullptr, nullptr},
      {store::kTextNumberFunction, 2, text_number, nullptr, nullptr},
      {store::kDateTimeNumberFunction, 3, datetime_number, nullptr, nullptr},
      {store::kFloatTextFunction, 2, float_text, nullptr, nullptr},
      {store::kFloatDecimalFunction, 4, float_decimal, nullptr, nullptr},
      {store::kSessionConversionFunction, 4, session_convert, nullptr, nullptr},
      {store::kLongDecimalFunction, 2, long_decimal, nullptr, nullptr},
      {store::kLongSumFunction, 2, long_exact<count_sum>, nullptr, nullptr},
      {store::kLongDifferenceFunction, 2, long_exact<count_difference>, nullptr, nullptr},
      {store::kLongProductFunction, 2, long_exact<count_product>, nullptr, nullptr},
      {store::kLongQuotientFunction, 2, long_division<count_quotient>, nullptr, nullptr},
      {store::kLongRemainderFunction, 2, long_division<count_remainder>, nullptr, nullptr},
      {store::kLongNegatedFunction, 1, long_negated, nullptr, nullptr},
      {store::kLongAsCountFunction, 1, long_as_count, nullptr, nullptr},
      {store::kLongAsRealFunction, 2, long_as_real, nullptr, nullptr},
      {store::kLongTotalFunction, 1, nullptr, long_total_step, long_total_final},
  };
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const Registration& r : kFunctions)
    if (sqlite3_create_function_v2(db, r.name, r.arguments, kFlags, nullptr, r.scalar, r.step, r.final, nullptr) !=
        SQLITE_OK)
      return false;
  // Its result changes with the running session: never computed once for
  // a statement's whole life or kept in an index.
  return sqlite3_create_function_v2(db, store::kCurrentSessionConversionFunction, 3, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                    nullptr, current_session_convert, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace dataserver::sqlite
