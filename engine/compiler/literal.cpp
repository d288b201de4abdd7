/*
 * Makes the run-time values for literals and names, and turns them back into text for messages and
 * dumps. Each constructor allocates a value, fills it and passes it through constant(), which
 * marks its ownership; null from the allocation is handed on to the caller. Decimals and money are
 * stored as packed digits in ten's complement, written by pack_digits and negate_packed and read
 * back by packed_text. The holder of a value frees it with literal_free.
 */
#include "engine/compiler/literal.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/compiler/lexunit.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

// Null passes through, so constructors can wrap an allocation without a check of their own.
ValueRecord* constant(ValueRecord* v) {
  if (v != nullptr) v->owner = kValueConstant;
  return v;
}

// Packs decimal digits (with at most one '.') right-aligned into n bytes of
// two digits each, the first digit being the sign digit 0.
void pack_digits(const char* text, std::size_t n_text, std::uint8_t* out, std::size_t n) {
  // The digits are merged in with |=, so the bytes must start at zero; this also supplies the
  // leading zeros.
  std::memset(out, 0, n);
  std::size_t nibble = n * 2;
  // Works from the last digit back and stops before position 0, which stays the sign digit. "12.5"
  // in 2 bytes gives 01 25. Digits that do not fit are dropped at the front, so the caller must
  // pass a sufficient length.
  for (std::size_t i = n_text; i-- > 0 && nibble > 1;) {
    if (text[i] == '.') continue;
    --nibble;
    std::uint8_t d = static_cast<std::uint8_t>(text[i] - '0');
    out[nibble / 2] |= nibble % 2 == 0 ? static_cast<std::uint8_t>(d << 4) : d;
  }
}

// Ten's complement over all digits of a packed decimal.
void negate_packed(std::uint8_t* p, std::size_t n) {
  // Each digit is subtracted from 9 and the starting carry adds the one: 01 25 becomes 98 75. Zero
  // stays zero because the carry runs out at the front. A second call restores the original.
  int carry = 1;
  for (std::size_t i = n; i-- > 0;) {
    int lo = 9 - (p[i] & 0x0F) + carry;
    carry = lo / 10;
    lo %= 10;
    int hi = 9 - (p[i] >> 4) + carry;
    carry = hi / 10;
    hi %= 10;
    p[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
}

// Digits of a packed decimal as text with its scale; negative values (sign
// digit 9) are shown with a minus sign.
std::string packed_text(const std::uint8_t* p, std::size_t n, unsigned scale) {
  std::string digits;
  // The digits are copied because a negative number is negated in place, and the value itself must
  // stay unchanged.
  std::string buffer(p, p + n);
  auto* b = reinterpret_cast<std::uint8_t*>(buffer.data());
  bool negative = n > 0 && (b[0] >> 4) == 9;
  if (negative) negate_packed(b, n);
  for (std::size_t i = 0; i < n; ++i) {
    digits.push_back(static_cast<char>('0' + (b[i] >> 4)));
    digits.push_back(static_cast<char>('0' + (b[i] & 0x0F)));
  }
  digits.erase(0, 1);  // the sign digit
  while (digits.size() < scale + 1) digits.insert(0, "0");
  // The digits have been padded to at least one more than the scale, so something stands before
  // the point. The bytes 98 75 with scale 1 are negated to 01 25, leave "125" without the sign
  // digit and give "-12.5".
  std::size_t int_len = digits.size() - scale;
  // Leading zeros are skipped except the last one before the point, so a half shows as "0.5".
  std::size_t lead = 0;
  while (lead + 1 < int_len && digits[lead] == '0') ++lead;
  std::string text = digits.substr(lead, int_len - lead);
  if (scale > 0) text += "." + digits.substr(int_len);
  return negative ? "-" + text : text;
}

std::string float_text(double v) {
  char buf[40];
  // Fifteen significant digits hide binary rounding noise: 0.1 prints as "0.1".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

ValueRecord* literal_integer(std::int32_t v) { return constant(value_new_signed(v, 4)); }

ValueRecord* literal_float(double v) { return constant(value_new_float(v, 8)); }

ValueRecord* literal_decimal(const char* digits, std::size_t n, unsigned length, unsigned scale,
                             bool money, bool negate) {
  ValueRecord* v = value_new(type_word_of(money ? SC_MONEY : SC_DECIMAL, length, scale));
  if (v == nullptr) return nullptr;
  // The length counts bytes, not digits, and must match the size given in the type word. Negation
  // comes after packing because it works on the whole packed field.
  pack_digits(digits, n, v->data(), length);
  if (negate) negate_packed(v->data(), length);
  return constant(v);
}

ValueRecord* literal_varchar(const char* bytes, std::size_t n) {
  return constant(value_new_string(SC_VARCHAR, bytes, static_cast<std::int64_t>(n)));
}

ValueRecord* literal_varbin(const std::uint8_t* bytes, std::size_t n) {
  return constant(value_new_string(SC_VARBINARY, reinterpret_cast<const char*>(bytes),
                                   static_cast<std::int64_t>(n)));
}

ValueRecord* literal_name(const char* name) {
  std::size_t n = std::strlen(name);
  // The extra byte holds the terminating zero, which literal_dump relies on when it prints the
  // name.
  ValueRecord* v = value_new(type_word_of(SC_OBJNAME, static_cast<std::uint32_t>(n + 1)));
  if (v == nullptr) return nullptr;
  std::memcpy(v->data(), name, n + 1);
  return constant(v);
}

// The data pointer leads into the value itself, so a view must not outlive it.
LiteralView literal_view(const ValueRecord* v) { return {v->type, v->is_null(), v->data()}; }

void literal_free(ValueRecord* v) {
  if (v != nullptr) value_free(v);
}

void literal_describe(const ValueRecord* v, char* out) {
  // Set first so that null values and types without a printable form leave an empty text.
  out[0] = '\0';
  if (v == nullptr || v->is_null()) return;
  std::string text;
  char quote = '\'';
  switch (v->storage()) {
    case SC_SIGNED:
    case SC_UNSIGNED: text = std::to_string(value_get_integer(v)); break;
    case SC_FLOAT: text = float_text(value_get_float(v)); break;
    case SC_DECIMAL: text = packed_text(v->data(), v->length(), type_scale(v->type)); break;
    case SC_MONEY: text = "$" + packed_text(v->data(), v->length(), type_scale(v->type)); break;
    case SC_VARCHAR: {
      // The data begins with a two-byte count, and the characters follow it. Zeros at the end
      // stand for trailing blanks and are turned back into blanks for display.
      std::uint16_t n = counted_length(v->data());
      text.assign(reinterpret_cast<const char*>(v->data() + 2), n);
      while (!text.empty() && text.back() == '\0') text.back() = ' ';
      quote = '"';
      break;
    }
    default: return;
  }
  token_text_truncate(text.data(), text.size(), quote, out);
}

// Text is dumped as hex of the stored bytes, so unprintable characters and trailing zeros remain
// visible. A decimal shows its length in bytes and its scale: 12.5 gives "DECIMAL(2,1) 12.5".
std::string literal_dump(const ValueRecord* v) {
  if (v == nullptr) return "NULL";
  if (v->is_null()) return "NULL of type " + std::to_string(v->type);
  const std::uint8_t* d = v->data();
  switch (v->storage()) {
    case SC_SIGNED: return "INTEGER " + std::to_string(value_get_integer(v));
    case SC_FLOAT: return "FLOAT " + float_text(value_get_float(v));
    case SC_DECIMAL:
    case SC_MONEY:
      return std::string(v->storage() == SC_MONEY ? "MONEY" : "DECIMAL") + "(" +
             std::to_string(v->length()) + "," + std::to_string(type_scale(v->type)) + ") " +
             packed_text(d, v->length(), type_scale(v->type));
    case SC_VARCHAR:
    case SC_VARBINARY: {
      std::uint16_t n = counted_length(d);
      std::string out = v->storage() == SC_VARCHAR ? "VARCHAR x'" : "VARBIN x'";
      // Room for two hex digits and the zero byte that snprintf adds.
      char hex[3];
      for (std::uint16_t i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", d[2 + i]);
        out += hex;
      }
      return out + "'";
    }
    case SC_OBJNAME: return "NAME " + std::string(reinterpret_cast<const char*>(d));
    default: return "type " + std::to_string(v->type);
  }
}

}  // namespace brenvox
